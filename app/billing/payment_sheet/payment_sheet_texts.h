#pragma once

// Texts of the payment sheet, in the four languages. Rows with "%1"/"%2" are
// templates filled where they are used; the Arabic ones keep amounts (and the
// names put into a sentence) in their own direction with U+2066/U+2068 …
// U+2069, so "1000.50 ₽" is not reordered inside the right-to-left text.

#include "settings/shared_texts.h"
#include "settings/texts.h"

#include <QLatin1String>

namespace tavin::payment_sheet_texts {

// Header titles.
extern const Tr4 topUpAccount;
extern const Tr4 payForPlan; // %1 plan name
extern const Tr4 processingHeader;
extern const Tr4 paymentCreated; // the header while pending, and a top-up's pending title
extern const Tr4 doneHeader;
extern const Tr4 errorHeader;

// Method step.
extern const Tr4 bankCard;
inline constexpr QLatin1String cardBrands{"Visa, Mastercard, MIR"};
extern const Tr4 payFromBalance;     // the seat sheet's balance tile
extern const Tr4 useBalanceNow;
extern const Tr4 fromBalance;        // every other balance tile, and the loading line
extern const Tr4 useBalance;
extern const Tr4 cryptocurrency;
extern const Tr4 cryptoUnavailable;
extern const Tr4 telegramStars;
extern const Tr4 starsSubtitle;
extern const Tr4 starsUnavailable;
extern const Tr4 telegramMustBeLinked;
extern const Tr4 openAccountSecurity;

// Form step.
extern const Tr4 back;
extern const Tr4 seatPriceLabel;
extern const Tr4 packagePriceLabel;
extern const Tr4 planPriceLabel;
extern const Tr4 topUpAmountLabel;
extern const Tr4 enterAmount;
extern const Tr4 rubles; // %1 amount: chips and the fixed amount
extern const Tr4 paymentCurrency;
extern const Tr4 starsNotice;
extern const Tr4 continueWithStars;
extern const Tr4 payForSeatAmount; // %1 amount
extern const Tr4 payAmount;        // %1 amount
extern const Tr4 pay;
extern const Tr4 topUpAmount; // %1 amount
extern const Tr4 topUpButton;

// Loading step.
extern const Tr4 processingPayment;
extern const Tr4 viaStarsLine;   // %1 amount
extern const Tr4 byCardLine;     // %1 amount
extern const Tr4 fromBalanceLine; // %1 amount, %2 "From balance"
extern const Tr4 viaCryptoLine;  // %1 amount, %2 currency code
extern const Tr4 preparingInvoice;

// Success step.
extern const Tr4 seatPendingTitle;
extern const Tr4 seatPendingText;
extern const Tr4 seatAddedTitle;
extern const Tr4 seatAddedText;
extern const Tr4 packagePaymentCreated;
extern const Tr4 packagePendingText;
extern const Tr4 packageAddedText; // %1 package name
extern const Tr4 finishWithLink;   // a top-up's and a plan's pending text
extern const Tr4 toppedUpTitle;
extern const Tr4 toppedUpText; // %1 amount
extern const Tr4 planPendingTitle;
extern const Tr4 planActivatedTitle;
extern const Tr4 planActivatedText;
extern const Tr4 openSecurePayment;
extern const Tr4 paymentHostFallback;
// Under the link card: no handler took the link.
extern const Tr4 linkNotOpened;
extern const Tr4 done;

// Error step.
extern const Tr4 paymentError;
extern const Tr4 paymentFailed;
extern const Tr4 notEnoughFunds;
extern const Tr4 tryAgain;
inline constexpr const Tr4 &close = shared_texts::close;

// Log line (English only).
inline constexpr char couldNotOpenLink[] = "⚠️ Could not open payment link: ";

} // namespace tavin::payment_sheet_texts
