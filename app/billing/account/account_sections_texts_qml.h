/*
 * Packs the labels of two page sections into plain values that QML reads by property name. Each
 * struct is an aggregate of strings exposed through MEMBER properties, and its in() fills it by
 * position from the text tables for the given localizations. The values hold finished strings and
 * have no change signals, so after a language switch in() has to be called again and QML given the
 * new value. The two structs share no state.
 */
#pragma once

// The fixed texts of the account screen's traffic section and referral card
// as two values of BillingTexts (`BillingTexts.traffic.title`,
// `BillingTexts.referral.apply`), made anew in the language of the moment.

#include "billing/account/referral_texts.h"
#include "billing/plans/subscription_texts.h"
#include "billing/account/traffic_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

struct TrafficTextsView {
    Q_GADGET
    QML_VALUE_TYPE(trafficTextsView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString available MEMBER available)
    Q_PROPERTY(QString used MEMBER used)
    Q_PROPERTY(QString note MEMBER note)
    Q_PROPERTY(QString autoTopUpTitle MEMBER autoTopUpTitle)
    Q_PROPERTY(QString autoTopUpOn MEMBER autoTopUpOn)
    Q_PROPERTY(QString autoTopUpOff MEMBER autoTopUpOff)
    Q_PROPERTY(QString packagesHeading MEMBER packagesHeading)
    Q_PROPERTY(QString buy MEMBER buy)

public:
    // The order here is the order in() fills, and as every member is a QString, a swapped pair
    // would still compile and show the wrong label. The `public:` above is needed because Q_GADGET
    // ends in a private section, which would rule out both the brace initialization and access
    // from outside.
    QString title, available, used, note, autoTopUpTitle, autoTopUpOn, autoTopUpOff, packagesHeading, buy;

    static TrafficTextsView in(const AppLocalizations &l)
    {
        // Nine values for nine members. The last one comes from the subscription texts, so
        // changing that text changes this button as well.
        return {traffic_texts::title.in(l),
                traffic_texts::available.in(l),
                traffic_texts::used.in(l),
                traffic_texts::note.in(l),
                traffic_texts::autoTopUpTitle.in(l),
                traffic_texts::autoTopUpOnText.in(l),
                traffic_texts::autoTopUpOffText.in(l),
                traffic_texts::packagesHeading.in(l),
                subscription_texts::buy.in(l)};
    }
};

struct ReferralTextsView {
    Q_GADGET
    QML_VALUE_TYPE(referralTextsView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString intro MEMBER intro)
    Q_PROPERTY(QString linkTelegramTitle MEMBER linkTelegramTitle)
    Q_PROPERTY(QString linkTelegramText MEMBER linkTelegramText)
    Q_PROPERTY(QString linkTelegram MEMBER linkTelegram)
    Q_PROPERTY(QString promoCode MEMBER promoCode)
    Q_PROPERTY(QString notReady MEMBER notReady)
    Q_PROPERTY(QString copyPromoCode MEMBER copyPromoCode)
    Q_PROPERTY(QString confirmedReferrals MEMBER confirmedReferrals)
    Q_PROPERTY(QString referralSpend MEMBER referralSpend)
    Q_PROPERTY(QString inviteLink MEMBER inviteLink)
    Q_PROPERTY(QString copyLink MEMBER copyLink)
    Q_PROPERTY(QString rewardNote MEMBER rewardNote)
    Q_PROPERTY(QString promoTitle MEMBER promoTitle)
    Q_PROPERTY(QString promoSubtitle MEMBER promoSubtitle)
    Q_PROPERTY(QString promoHint MEMBER promoHint)
    Q_PROPERTY(QString apply MEMBER apply)
    Q_PROPERTY(QString applying MEMBER applying)

public:
    // A new text needs three matching edits: its Q_PROPERTY, its member here and its value at the
    // same position in in().
    QString title, intro, linkTelegramTitle, linkTelegramText, linkTelegram, promoCode, notReady, copyPromoCode,
        confirmedReferrals, referralSpend, inviteLink, copyLink, rewardNote, promoTitle, promoSubtitle, promoHint,
        apply, applying;

    static ReferralTextsView in(const AppLocalizations &l)
    {
        // Leaving out one value does not stop the build: without the fifth, promoCode's text would
        // land in linkTelegram, each later text would move up one place, and applying would stay
        // empty.
        return {referral_texts::title.in(l),
                referral_texts::intro.in(l),
                referral_texts::linkTelegramTitle.in(l),
                referral_texts::linkTelegramText.in(l),
                subscription_texts::linkTelegram.in(l),
                referral_texts::promoCode.in(l),
                referral_texts::notReady.in(l),
                referral_texts::copyPromoCode.in(l),
                referral_texts::confirmedReferrals.in(l),
                referral_texts::referralSpend.in(l),
                referral_texts::inviteLink.in(l),
                referral_texts::copyLink.in(l),
                referral_texts::rewardNote.in(l),
                referral_texts::promoTitle.in(l),
                referral_texts::promoSubtitle.in(l),
                referral_texts::promoHint.in(l),
                referral_texts::apply.in(l),
                referral_texts::applying.in(l)};
    }
};

} // namespace tavin
