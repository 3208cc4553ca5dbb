/*
 * Turns a transaction's codes, amounts and timestamp into the text a history row shows. Kinds,
 * reasons and providers are matched in trimmed lower case against known spellings, and what
 * matches nothing goes through humanizeCode, so an unfamiliar code still gives a readable label.
 * Whether a transaction is a debit is decided apart from its amount text: the caller asks
 * isDebitTransaction first and passes the answer on.
 */
#include "billing/history/transaction_labels.h"

#include "billing/billing_texts.h"
#include "billing/payments/decimal_number.h"
#include "billing/payments/money_formats.h"

#include <QDateTime>
#include <QRegularExpression>

#include <initializer_list>

namespace tavin {

namespace {

// Makes spellings of one code compare equal: " Top-Up " becomes "top_up".
QString normalizedCode(const QString &code)
{
    QString normalized = code.trimmed().toLower();
    normalized.replace(u'-', u'_');
    return normalized;
}

// An exact comparison, so the value must already be in lower case like the candidates.
bool isOneOf(const QString &value, std::initializer_list<const char *> candidates)
{
    for (const char *candidate : candidates) {
        if (value == QLatin1String(candidate))
            return true;
    }
    return false;
}

// An unreadable amount reads as zero.
DecimalNumber readAmount(const QString &text)
{
    // The fallback is built on every call, even when the text reads well, so "0" has to stay
    // readable.
    return DecimalNumber::read(text).value_or(*DecimalNumber::read(QStringLiteral("0")));
}

} // namespace

QString formatTransactionDate(qint64 unixSeconds)
{
    if (unixSeconds < 1)
        return QString();
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::LocalTime);
    if (!moment.isValid())
        return QString();
    // The case matters: MM is the month, mm the minutes, and HH counts 24 hours.
    return moment.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString trafficPackageLabel(const AppLocalizations &l10n)
{
    // Lower-casing first lets "ru", "RU" and "ru_RU" all match.
    return l10n.localeName().toLower().startsWith(QLatin1String("ru")) ? QStringLiteral("Пакет трафика")
                                                                       : QStringLiteral("Traffic package");
}

// Letters after the first keep their case: "auto_renew" gives "Auto renew" and "bank_ABC" gives
// "Bank ABC".
QString humanizeCode(const QString &code)
{
    static const QRegularExpression separators(QStringLiteral("[_-]+"));
    QString text = code.trimmed();
    text.replace(separators, QStringLiteral(" "));
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// Compares the normalized code, so "write-off" finds "write_off". A kind without a branch is
// humanized: "device_seat" reads "Device seat". The debit decision keeps its own lists in
// isDebitTransaction, so a new kind may need an entry in both places.
QString transactionKindLabel(const AppLocalizations &l10n, const QString &kind)
{
    const QString code = normalizedCode(kind);
    if (isOneOf(code, {"deposit", "topup", "top_up", "credit"}))
        return billing_texts::topUp(l10n);
    if (isOneOf(code, {"debit", "charge", "write_off"}))
        return billing_texts::debit(l10n);
    if (isOneOf(code, {"subscription", "subscription_purchase", "purchase_subscription"}))
        return billing_texts::subscription(l10n);
    if (isOneOf(code, {"traffic_package", "purchase_traffic_package", "traffic_package_purchase"}))
        return trafficPackageLabel(l10n);
    if (isOneOf(code, {"promo", "promo_code", "promocode"}))
        return billing_texts::promoCode(l10n);
    if (isOneOf(code, {"adjustment", "admin_adjustment"}))
        return billing_texts::adjustment(l10n);
    if (code == QLatin1String("refund"))
        return billing_texts::refund(l10n);
    if (code.isEmpty())
        return billing_texts::transaction(l10n);
    return humanizeCode(code);
}

QString transactionReasonLabel(const AppLocalizations &l10n, const QString &reason)
{
    static const QRegularExpression separators(QStringLiteral("[_-]+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression xrayWord(QStringLiteral("\\bxray\\b\\s*"),
                                             QRegularExpression::CaseInsensitiveOption);
    // This lower-case copy serves only to detect a traffic package; the label itself is built from
    // the reason as received. Both words count in either order and among others.
    QString words = reason.trimmed().toLower();
    words.replace(separators, QStringLiteral(" "));
    words.replace(blanks, QStringLiteral(" "));
    if (words.contains(QLatin1String("traffic")) && words.contains(QLatin1String("package")))
        return trafficPackageLabel(l10n);

    QString label = humanizeCode(reason);
    // An underscore is a word character, so the pattern finds the word only after humanizeCode has
    // turned separators into blanks: "extend_xray_access" becomes "Extend xray access", then
    // "Extend access".
    label.remove(xrayWord);
    label = label.trimmed();
    // A reason made up of the removed word alone leaves nothing and gets the general text.
    return label.isEmpty() ? billing_texts::accountTransaction(l10n) : label;
}

QString transactionProviderLabel(const QString &provider, const QString &fallback)
{
    const QString code = provider.trimmed().toLower();
    if (isOneOf(code, {"telegram", "telegram_stars"}))
        return QStringLiteral("Telegram Stars");
    if (isOneOf(code, {"heleket", "crypto"}))
        return QStringLiteral("Crypto");
    if (isOneOf(code, {"yookassa", "card", "fiat"}))
        return QStringLiteral("Bank card");
    if (isOneOf(code, {"admin", "manual"}))
        return QStringLiteral("Admin");
    if (code.isEmpty())
        return fallback;
    // Humanizes the provider as received rather than the lower-case code, so its capitals survive.
    return humanizeCode(provider);
}

// A known kind decides before the amounts are looked at: a "subscription" of 300 is a debit
// although the number is positive. Only for other kinds does a negative amount, in roubles or
// dollars, make it a debit.
bool isDebitTransaction(const AccountTransaction &transaction)
{
    const QString kind = normalizedCode(transaction.kind());
    if (isOneOf(kind,
                {"debit", "charge", "write_off", "subscription", "subscription_purchase", "purchase_subscription",
                 "traffic_package", "traffic_package_purchase", "purchase_traffic_package", "device_seat",
                 "extra_device_seat", "auto_renew"}))
        return true;
    if (isOneOf(kind,
                {"deposit", "topup", "top_up", "credit", "promo", "promo_code", "promocode", "refund", "adjustment",
                 "admin_adjustment"}))
        return false;
    // A decimal comma does not read here.
    for (const QString &amount : {transaction.amountRub(), transaction.amountUsd()}) {
        const auto number = DecimalNumber::read(amount.trimmed());
        if (number && number->isNegative())
            return true;
    }
    // An unknown kind whose amounts are missing, unreadable or not negative is no debit.
    return false;
}

// Roubles take precedence; dollars show only when the rouble amount is blank, and a dash when both
// are. The magnitude is taken without its sign, so a debit stored as -50 does not get two minuses.
QString transactionAmountText(const AccountTransaction &transaction, bool debit)
{
    const auto signFor = [debit](const DecimalNumber &number, const QString &shown) {
        // Tests the text as shown, not the number: 0.004 shows as "0.00" and gets no sign.
        if (shown == QLatin1String("0.00"))
            return QString();
        if (debit)
            return QStringLiteral("-");
        return number.isNegative() ? QString() : QStringLiteral("+");
    };

    const QString rub = transaction.amountRub().trimmed();
    if (!rub.isEmpty()) {
        QString dotted = rub;
        // Lets a decimal comma read: for a credit, "1234,509" becomes 1234.509, is cut to
        // "1234.50" and shows as "+1 234,50 ₽".
        dotted.replace(u',', u'.');
        const DecimalNumber number = readAmount(dotted);
        const QString magnitude =
            number.abs().toFixed2(DecimalNumber::Rounding::towardZero).value_or(QStringLiteral("0.00"));
        return signFor(number, magnitude) + formatRubles(magnitude) + QStringLiteral(" ₽");
    }
    const QString usd = transaction.amountUsd().trimmed();
    if (usd.isEmpty())
        return QStringLiteral("—");
    const DecimalNumber number = readAmount(usd);
    // Unlike roubles this rounds: 2.495 shows as "$2.50", with a plus before it for a credit.
    const QString magnitude =
        number.abs().toFixed2(DecimalNumber::Rounding::halfAwayFromZero).value_or(QStringLiteral("0.00"));
    return signFor(number, magnitude) + u'$' + magnitude;
}

} // namespace tavin
