#pragma once

// The texts of the authentication gate and the sign-in screens, in the four
// languages, and their QML face: `import Tavin.Accounts` gives the singleton
// SignInTexts, whose values follow the application language.

#include "settings/texts.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavin {

namespace sign_in_texts {
extern const Tr4 restoreFailed;
extern const Tr4 retry;
extern const Tr4 getCode;
extern const Tr4 sendCodeAgain;
extern const Tr4 codeSentToEmail;
extern const Tr4 couldNotSendCode;
} // namespace sign_in_texts

// 119 -> "1:59", 65 -> "1:05", 5 -> "0:05".
QString formatMinutesSeconds(int seconds);
// The code button during the cool-down: "Retry in 1:59" (Chinese puts the time first).
QString retryInText(const AppLocalizations &l, int seconds);
// The refusal of a code request during the cool-down.
QString resendAvailableInText(const AppLocalizations &l, int seconds);

class SignInTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString restoreFailed READ restoreFailed NOTIFY languageChanged)
    Q_PROPERTY(QString retry READ retry NOTIFY languageChanged)
    // The sign-in flows' texts (sign_in_flow_texts.h), keyed by name.
    Q_PROPERTY(QVariantMap flows READ flows NOTIFY languageChanged)

public:
    QVariantMap flows() const;

public:
    explicit SignInTexts(QObject *parent = nullptr);

    QString restoreFailed() const { return sign_in_texts::restoreFailed.current(); }
    QString retry() const { return sign_in_texts::retry.current(); }

signals:
    void languageChanged();
};

} // namespace tavin
