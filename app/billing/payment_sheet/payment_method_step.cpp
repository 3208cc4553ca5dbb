// The payment sheet's first step: one entry per way to pay (a tile, the
// locked Stars tile, or a note saying why a method is missing).
#include "billing/payment_sheet/payment_methods.h"
#include "billing/payment_sheet/payment_sheet_state.h"
#include "billing/payment_sheet/payment_sheet_texts.h"

namespace tavin {

namespace {

// The "entry" key tells a tile from a note or a locked entry. The action is a name from
// payment_methods, which chooseMethod compares; it does not accept the balance, which is paid
// through tapBalance.
QVariantMap methodTile(const QString &id, const QString &title, const QString &subtitle, const QString &accent,
                       const QString &glyph, const QString &action)
{
    return {{QStringLiteral("entry"), QStringLiteral("tile")},
            {QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("accent"), accent},
            {QStringLiteral("glyph"), glyph},
            {QStringLiteral("action"), action}};
}

// Carries no id and no action, so it offers nothing to choose.
QVariantMap methodNote(const QString &text)
{
    return {{QStringLiteral("entry"), QStringLiteral("note")}, {QStringLiteral("title"), text}};
}

} // namespace

// Entries stand in the order they are appended: card, balance, crypto, Stars. The conditions for
// card, crypto and Stars repeat those in chooseMethod; if they drift apart, a tile could be shown
// whose choice is ignored.
void PaymentSheetState::addMethodStep(PaymentSheetView &view, const AppLocalizations &l) const
{
    // A card that is not offered disappears without a note, unlike crypto and Stars.
    if (m_sheet.cardEnabled)
        view.methods << methodTile(QStringLiteral("payment_method_card"), payment_sheet_texts::bankCard.in(l),
                                   QString(payment_sheet_texts::cardBrands), QStringLiteral("card"),
                                   QStringLiteral("card"), payment_methods::card);
    if (canPayFromBalance()) {
        // The seat differs from the other purchases only in its wording; the id and the action
        // stay the same.
        const bool seat = kind() == Kind::seat;
        view.methods << methodTile(
            QStringLiteral("subscription_pay_balance"),
            (seat ? payment_sheet_texts::payFromBalance : payment_sheet_texts::fromBalance).in(l),
            (seat ? payment_sheet_texts::useBalanceNow : payment_sheet_texts::useBalance).in(l),
            QStringLiteral("balance"), QStringLiteral("wallet"), payment_methods::balance);
    }
    // The subtitle lists the currency codes, for example "BTC, ETH".
    if (!m_cryptoCurrencies.isEmpty())
        view.methods << methodTile(QStringLiteral("payment_method_crypto"), payment_sheet_texts::cryptocurrency.in(l),
                                   m_cryptoCurrencies.join(QStringLiteral(", ")), QStringLiteral("crypto"),
                                   QStringLiteral("crypto"), payment_methods::crypto);
    else
        view.methods << methodNote(payment_sheet_texts::cryptoUnavailable.in(l));
    // Three cases: without an active Stars method there is a note; with one and a usable Telegram
    // account, a tile; with one but no such account, a locked entry that has an id but no action.
    if (!starsAvailable())
        view.methods << methodNote(payment_sheet_texts::starsUnavailable.in(l));
    else if (m_sheet.telegramAvailable)
        view.methods << methodTile(QStringLiteral("payment_method_telegram_stars"),
                                   payment_sheet_texts::telegramStars.in(l), payment_sheet_texts::starsSubtitle.in(l),
                                   QStringLiteral("stars"), QStringLiteral("star"), payment_methods::stars);
    else
        view.methods << QVariantMap{{QStringLiteral("entry"), QStringLiteral("locked")},
                                    {QStringLiteral("id"), QStringLiteral("payment_method_telegram_stars_locked")}};
}

} // namespace tavin
