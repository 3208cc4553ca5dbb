/*
 * Computes the referral card's texts as plain values, without signals or stored state.
 * referralSectionView picks the user id, builds the invite link from it and derives the short link
 * from that result, then fills the progress and spend texts from the referral info or from zero.
 */
#include "billing/account/account_referral.h"

#include "accounts/telegram/telegram_links.h"

#include "usermanager.pb.h"

#include <QUrl>

namespace tavin {

QString referralInviteLink(const QString &userId)
{
    const QString id = userId.trimmed();
    if (id.isEmpty())
        return {};
    const QUrl link = buildTelegramWebUri(QLatin1Char('/') + defaultTelegramBotName(),
                                          QueryItems{{QStringLiteral("start"), QStringLiteral("ref_") + id}});
    return link.toString(QUrl::FullyEncoded);
}

QString referralProgressLabel(std::uint64_t count)
{
    const QString number = QString::number(count);
    // A count of 0 gives "0/5" and 4 gives "4/5", while 5 gives just "5".
    return count < 5 ? number + QStringLiteral("/5") : number;
}

QString shortenReferralLink(const QString &link)
{
    QString text = link.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.isRelative() && !url.host().isEmpty()) {
        // Port, user info and fragment go along with the scheme, since only host, path and query
        // are put back. Text that is not an absolute URL with a host skips this and is only cut to
        // length.
        text = url.host(QUrl::FullyEncoded) + url.path(QUrl::FullyEncoded);
        if (url.hasQuery())
            text += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    }
    if (text.size() <= 38)
        return text;
    // The result has 24 + 3 + 10 = 37 characters, so it is shorter than any text that reaches this
    // line.
    return text.left(24) + QStringLiteral("...") + text.right(10);
}

ReferralSectionView referralSectionView(const ReferralInputs &inputs)
{
    ReferralSectionView view;
    view.telegramLinked = inputs.telegramLinked;
    QString userId;
    // The payment account's id wins; a missing or blank one falls back to the profile's id.
    if (inputs.accountUserId && !inputs.accountUserId->trimmed().isEmpty())
        userId = inputs.accountUserId->trimmed();
    else if (inputs.profileUserId)
        userId = inputs.profileUserId->trimmed();
    if (inputs.telegramLinked) {
        view.inviteLink = referralInviteLink(userId);
        view.shortLink = shortenReferralLink(view.inviteLink);
        if (inputs.info)
            view.code = QString::fromStdString(inputs.info->referral_code()).trimmed();
    }
    // Progress and spending are filled even without Telegram; missing info counts as 0 and shows
    // "0/5".
    view.progressLabel = referralProgressLabel(inputs.info ? inputs.info->referrals_total() : 0);
    QString spent = inputs.info ? QString::fromStdString(inputs.info->referrals_spent_rub()).trimmed() : QString();
    // An answer without the amount reads as nothing spent, not as a bare "₽".
    if (spent.isEmpty())
        spent = QStringLiteral("0");
    view.spendText = spent + QStringLiteral(" ₽");
    view.promoShown = !inputs.promoDisabled;
    return view;
}

} // namespace tavin
