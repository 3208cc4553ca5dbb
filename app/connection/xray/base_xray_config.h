#pragma once

#include "core/json_readers.h"

namespace tavin {

// The built-in Xray client configuration every connection configuration
// starts from. Each call builds a new, independent tree; key order is the
// order of the written JSON.
Json baseXrayConfig();

// JSON array of texts.
Json jsonTextArray(const QStringList &items);

} // namespace tavin
