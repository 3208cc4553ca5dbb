// The payment sheet's form: the amount (typed, a preset chip, or fixed by
// what is bought), the currency of a crypto payment, the Stars notice and the
// submit button's label.
#include "billing/payment_sheet/payment_methods.h"
#include "billing/payment_sheet/payment_sheet_state.h"
#include "billing/payment_sheet/payment_sheet_texts.h"

namespace tavin {

namespace {

// Whole roubles, in the order the chips are listed.
const int presetAmounts[] = {100, 300, 500, 1000, 2000};

} // namespace

// Fills the form's part whatever step is current, because refreshView builds all the steps
// together. Values that apply to one method only, such as the crypto chips, are filled too and
// come with a flag telling whether to show them.
void PaymentSheetState::addFormStep(PaymentSheetView &view, const AppLocalizations &l) const
{
    const Kind sheetKind = kind();
    const QString sum = amount();
    switch (sheetKind) {
    case Kind::seat: view.formLabel = payment_sheet_texts::seatPriceLabel.in(l); break;
    case Kind::package: view.formLabel = payment_sheet_texts::packagePriceLabel.in(l); break;
    case Kind::plan: view.formLabel = payment_sheet_texts::planPriceLabel.in(l); break;
    case Kind::topUp: view.formLabel = payment_sheet_texts::topUpAmountLabel.in(l); break;
    }
    view.fixedAmount = hasFixedAmount();
    view.fixedAmountText = payment_sheet_texts::rubles.in(l).arg(sum);
    // A chip is selected only when the typed text equals its number exactly: "500" selects the 500
    // chip, "500.00" does not.
    const QString typed = m_amountField.trimmed();
    for (int preset : presetAmounts)
        view.presets << QVariantMap{{QStringLiteral("amount"), preset},
                                    {QStringLiteral("label"), payment_sheet_texts::rubles.in(l).arg(preset)},
                                    {QStringLiteral("selected"), typed == QString::number(preset)}};
    view.cryptoShown = m_method == payment_methods::crypto;
    for (const QString &code : m_cryptoCurrencies)
        view.cryptoChips << QVariantMap{{QStringLiteral("code"), code},
                                        {QStringLiteral("selected"), code == m_cryptoCurrency}};
    view.starsNoticeShown = m_method == payment_methods::stars;
    // An empty or unreadable amount counts as 0 and keeps the button disabled.
    view.submitEnabled = amountValue() > 0;
    // The order of the branches matters. Stars with an amount come first, whatever is bought. A
    // top-up then names its sum, say 300, or without an amount shows the bare top-up label. The
    // rest show a plain label until there is an amount.
    if (view.submitEnabled && m_method == payment_methods::stars) {
        view.submitLabel = payment_sheet_texts::continueWithStars.in(l);
    } else if (sheetKind == Kind::topUp) {
        view.submitLabel = view.submitEnabled ? payment_sheet_texts::topUpAmount.in(l).arg(sum)
                                              : payment_sheet_texts::topUpButton.in(l);
    } else if (!view.submitEnabled) {
        view.submitLabel = payment_sheet_texts::pay.in(l);
    } else {
        // Only the seat has its own wording; a plan and a package share the other.
        view.submitLabel =
            (sheetKind == Kind::seat ? payment_sheet_texts::payForSeatAmount : payment_sheet_texts::payAmount)
                .in(l)
                .arg(sum);
    }
}

} // namespace tavin
