#pragma once

// Texts of the billing area, in the four languages.

#include "settings/texts.h"

namespace tavin::billing_texts {

// Transaction titles and subtitles.
extern const Tr4 topUp;
extern const Tr4 debit;
extern const Tr4 subscription;
extern const Tr4 promoCode;
extern const Tr4 adjustment;
extern const Tr4 refund;
extern const Tr4 transaction;
extern const Tr4 accountTransaction;
// The service's name where a transaction names no provider.
extern const Tr2 serviceName;

} // namespace tavin::billing_texts
