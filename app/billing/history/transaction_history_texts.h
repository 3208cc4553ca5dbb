#pragma once

// Texts of the transaction history sheet.

#include "settings/texts.h"

namespace tavin {

namespace history_texts {
extern const Tr4 title, refresh, empty;
} // namespace history_texts

} // namespace tavin
