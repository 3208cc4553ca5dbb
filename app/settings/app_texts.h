#pragma once

// The QML face of the shared texts: `import Tavin.Settings` gives the
// singleton AppTexts, whose values follow the application language (bindings
// update; the QML tree is never reloaded). Each area has its own texts
// singleton of the same kind; a text QML shows is a property of one of them.

#include "settings/app_localizations.h"
#include "settings/shared_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class AppTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    Q_PROPERTY(QString applicationTitle READ applicationTitle NOTIFY languageChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle CONSTANT)
    Q_PROPERTY(QString logOut READ logOut NOTIFY languageChanged)
    Q_PROPERTY(QString sendReport READ sendReport NOTIFY languageChanged)
    Q_PROPERTY(QString support READ support NOTIFY languageChanged)
    Q_PROPERTY(QString update READ update NOTIFY languageChanged)
    Q_PROPERTY(QString updateApp READ updateApp NOTIFY languageChanged)
    Q_PROPERTY(QString reportSentToSupport READ reportSentToSupport NOTIFY languageChanged)
    Q_PROPERTY(QString reportSendFailed READ reportSendFailed NOTIFY languageChanged)
    Q_PROPERTY(QString profile READ profile NOTIFY languageChanged)

public:
    explicit AppTexts(QObject *parent = nullptr);

    QString language() const { return l().localeName(); }
    bool rightToLeft() const { return l().isRightToLeft(); }
    QString applicationTitle() const { return tavin::applicationTitle(l()); }
    // The window manager's title is the same in every language.
    static QString windowTitle() { return QStringLiteral("Tavin VPN"); }
    QString logOut() const { return l().logOut(); }
    QString sendReport() const { return l().sendReport(); }
    QString support() const { return l().support(); }
    QString update() const { return l().update(); }
    QString updateApp() const { return l().updateApp(); }
    QString reportSentToSupport() const { return l().reportSentToSupport(); }
    QString reportSendFailed() const { return l().reportSendFailed(); }

    QString profile() const { return shared_texts::profile.in(l()); }

    // Outside text for a sentence QML puts together (texts.h).
    Q_INVOKABLE static QString isolated(const QString &text) { return tavin::isolated(text); }

signals:
    void languageChanged();

private:
    const AppLocalizations &l() const { return currentAppLocalizations(); }
};

} // namespace tavin
