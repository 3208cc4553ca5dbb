#pragma once

// The account screen's referral card as values: the invite link, the
// progress label, the shortened link, and what the card shows from the
// session's referral info, the payment account and the profile. QML reads
// one ReferralSectionView.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace usermanager {
class GetReferralInfoResponse;
}

namespace tavin {

// https://<Telegram web host>/<bot>?start=ref_<user id>; the id trimmed and
// percent-encoded as a query value; empty for an empty id.
QString referralInviteLink(const QString &userId);
// "<n>/5" below five, the bare count from five on.
QString referralProgressLabel(std::uint64_t count);
// The link without its scheme (host, path, "?" and query); above 38
// characters its first 24, "..." and its last 10.
QString shortenReferralLink(const QString &link);

struct ReferralInputs {
    bool telegramLinked = false;
    // Null while none is loaded.
    const usermanager::GetReferralInfoResponse *info = nullptr;
    // The payment account's and the profile's user ids, when held.
    std::optional<QString> accountUserId;
    std::optional<QString> profileUserId;
    // The version policy switches promo codes off.
    bool promoDisabled = false;
};

struct ReferralSectionView {
    Q_GADGET
    QML_VALUE_TYPE(referralSectionView)
    Q_PROPERTY(bool telegramLinked MEMBER telegramLinked)
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString inviteLink MEMBER inviteLink)
    Q_PROPERTY(QString shortLink MEMBER shortLink)
    Q_PROPERTY(QString progressLabel MEMBER progressLabel)
    Q_PROPERTY(QString spendText MEMBER spendText)
    Q_PROPERTY(bool promoShown MEMBER promoShown)

public:
    bool telegramLinked = false;
    // Empty until Telegram is linked and the info holds a code.
    QString code;
    // Empty until Telegram is linked.
    QString inviteLink;
    QString shortLink;
    QString progressLabel;
    QString spendText;
    bool promoShown = true;

    bool operator==(const ReferralSectionView &) const = default;
};

ReferralSectionView referralSectionView(const ReferralInputs &inputs);

} // namespace tavin
