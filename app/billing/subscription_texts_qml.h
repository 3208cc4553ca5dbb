/*
 * Makes the placeholder-free rows of subscription_texts readable from QML as string properties. A
 * binding calls the getter, which picks the row's text for the language l() gives at that moment;
 * the inherited languageChanged signal then makes the binding call it again. Nothing is cached
 * here, so no text has to be refreshed by hand. A new text needs its row, a getter and a
 * Q_PROPERTY, since a plain getter is not visible to QML.
 */
#pragma once

// The QML face of the plans sheet's and the subscription section's texts:
// `import Tavin.Billing` gives the singleton SubscriptionTexts, whose values
// follow the application language.

#include "billing/subscription_texts.h"

#include "settings/texts_face.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// The QML engine creates the instance itself, one for each engine. Each property has to name
// languageChanged as its NOTIFY signal: without it a binding would keep the old language's text
// until something else made it run again.
class SubscriptionTexts : public TextsFace {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString choosePlanTitle READ choosePlanTitle NOTIFY languageChanged)
    Q_PROPERTY(QString subtitleWithOffer READ subtitleWithOffer NOTIFY languageChanged)
    Q_PROPERTY(QString subtitleContinue READ subtitleContinue NOTIFY languageChanged)
    Q_PROPERTY(QString plansLoadFailed READ plansLoadFailed NOTIFY languageChanged)
    Q_PROPERTY(QString dnsLeakNote READ dnsLeakNote NOTIFY languageChanged)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY languageChanged)
    Q_PROPERTY(QString offerText READ offerText NOTIFY languageChanged)
    Q_PROPERTY(QString openChannel READ openChannel NOTIFY languageChanged)
    Q_PROPERTY(QString getFreeDays READ getFreeDays NOTIFY languageChanged)
    Q_PROPERTY(QString linkTelegram READ linkTelegram NOTIFY languageChanged)
    Q_PROPERTY(QString close READ close NOTIFY languageChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY languageChanged)
    Q_PROPERTY(QString active READ active NOTIFY languageChanged)
    Q_PROPERTY(QString inactive READ inactive NOTIFY languageChanged)
    Q_PROPERTY(QString plan READ plan NOTIFY languageChanged)
    Q_PROPERTY(QString price READ price NOTIFY languageChanged)
    Q_PROPERTY(QString validUntil READ validUntil NOTIFY languageChanged)
    Q_PROPERTY(QString autoRenewal READ autoRenewal NOTIFY languageChanged)
    Q_PROPERTY(QString loadingStatus READ loadingStatus NOTIFY languageChanged)
    Q_PROPERTY(QString renewsAutomatically READ renewsAutomatically NOTIFY languageChanged)
    Q_PROPERTY(QString manualRenewal READ manualRenewal NOTIFY languageChanged)
    Q_PROPERTY(QString renewSubscription READ renewSubscription NOTIFY languageChanged)
    Q_PROPERTY(QString profile READ profile NOTIFY languageChanged)
    Q_PROPERTY(QString subscriptionActive READ subscriptionActive NOTIFY languageChanged)
    Q_PROPERTY(QString subscriptionInactive READ subscriptionInactive NOTIFY languageChanged)
    Q_PROPERTY(QString buy READ buy NOTIFY languageChanged)
    Q_PROPERTY(QString topUpAccount READ topUpAccount NOTIFY languageChanged)
    Q_PROPERTY(QString back READ back NOTIFY languageChanged)
    Q_PROPERTY(QString security READ security NOTIFY languageChanged)

public:
    // The default parent also makes this a default constructor, which the engine needs to create
    // the singleton, as the class has no static create function.
    explicit SubscriptionTexts(QObject *parent = nullptr) : TextsFace(parent) {}

    // The namespace has to be spelled out in each getter: inside the class the bare name
    // choosePlanTitle means this method, which hides the row of the same name.
    QString choosePlanTitle() const { return subscription_texts::choosePlanTitle.in(l()); }
    // Both subtitles are offered without a choice between them; the condition, offerShown, lives
    // in SubscriptionPlansSheetState, not here.
    QString subtitleWithOffer() const { return subscription_texts::subtitleWithOffer.in(l()); }
    QString subtitleContinue() const { return subscription_texts::subtitleContinue.in(l()); }
    QString plansLoadFailed() const { return subscription_texts::plansLoadFailed.in(l()); }
    QString dnsLeakNote() const { return subscription_texts::dnsLeakNote.in(l()); }
    QString offerTitle() const { return subscription_texts::offerTitle.in(l()); }
    QString offerText() const { return subscription_texts::offerText.in(l()); }
    QString openChannel() const { return subscription_texts::openChannel.in(l()); }
    QString getFreeDays() const { return subscription_texts::getFreeDays.in(l()); }
    // The row is itself a reference, so the text comes from billing_texts; the getter reads it
    // like a row defined in place.
    QString linkTelegram() const { return subscription_texts::linkTelegram.in(l()); }
    QString close() const { return subscription_texts::close.in(l()); }
    QString sectionTitle() const { return subscription_texts::sectionTitle.in(l()); }
    // The bare status word, for use beside a label; subscriptionActive gives the full phrase that
    // can stand alone.
    QString active() const { return subscription_texts::active.in(l()); }
    QString inactive() const { return subscription_texts::inactive.in(l()); }
    QString plan() const { return subscription_texts::plan.in(l()); }
    // Only the label. The amount needs priceForDays, a template with two values, which a property
    // without arguments could not fill.
    QString price() const { return subscription_texts::price.in(l()); }
    QString validUntil() const { return subscription_texts::validUntil.in(l()); }
    QString autoRenewal() const { return subscription_texts::autoRenewal.in(l()); }
    QString loadingStatus() const { return subscription_texts::loadingStatus.in(l()); }
    QString renewsAutomatically() const { return subscription_texts::renewsAutomatically.in(l()); }
    QString manualRenewal() const { return subscription_texts::manualRenewal.in(l()); }
    QString renewSubscription() const { return subscription_texts::renewSubscription.in(l()); }
    QString profile() const { return subscription_texts::profile.in(l()); }
    QString subscriptionActive() const { return subscription_texts::subscriptionActive.in(l()); }
    QString subscriptionInactive() const { return subscription_texts::subscriptionInactive.in(l()); }
    // Says nothing of what is bought. The form with the package's name, buyNamed, has a
    // placeholder and so is not among these properties.
    QString buy() const { return subscription_texts::buy.in(l()); }
    QString topUpAccount() const { return subscription_texts::topUpAccount.in(l()); }
    QString back() const { return subscription_texts::back.in(l()); }
    QString security() const { return subscription_texts::security.in(l()); }
};

} // namespace tavin
