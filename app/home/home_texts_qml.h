/*
 * Gives QML the home screen's texts as read-only properties. Each getter picks the translation for
 * the language in force at the moment of the call, and nothing is cached. The base class supplies
 * both that language and the languageChanged signal, on which bindings read their property again.
 */
#pragma once

// The QML face of the home screen's texts: `import Tavin.Home` gives the
// singleton HomeTexts, whose values follow the application language.

#include "home/home_layout_texts.h"
#include "home/home_screen_labels.h"
#include "home/home_texts.h"

#include "settings/texts_face.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// A text reaches QML only with both a Q_PROPERTY line and a getter here. Without the NOTIFY part a
// binding would keep the old language after a switch.
class HomeTexts : public TextsFace {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY languageChanged)
    Q_PROPERTY(QString locationsCount READ locationsCount NOTIFY languageChanged)
    Q_PROPERTY(QString disconnectButton READ disconnectButton NOTIFY languageChanged)
    Q_PROPERTY(QString connectAction READ connectAction NOTIFY languageChanged)
    Q_PROPERTY(QString settings READ settings NOTIFY languageChanged)
    Q_PROPERTY(QString profile READ profile NOTIFY languageChanged)
    Q_PROPERTY(QString ping READ ping NOTIFY languageChanged)
    Q_PROPERTY(QString download READ download NOTIFY languageChanged)
    Q_PROPERTY(QString upload READ upload NOTIFY languageChanged)
    Q_PROPERTY(QString locationsUnavailable READ locationsUnavailable NOTIFY languageChanged)
    Q_PROPERTY(QString reload READ reload NOTIFY languageChanged)
    Q_PROPERTY(QString pickerText READ pickerText NOTIFY languageChanged)
    Q_PROPERTY(QString connected READ connected NOTIFY languageChanged)
    Q_PROPERTY(QString disconnected READ disconnected NOTIFY languageChanged)
    // The formatted looks (status label, badge, speeds) in the current language:
    // a binding that reads HomeTexts.looks follows a language switch.
    Q_PROPERTY(tavin::HomeLooks *looks READ looks NOTIFY languageChanged)

public:
    // The parent has to stay optional: the QML engine creates the singleton through the default
    // constructor.
    explicit HomeTexts(QObject *parent = nullptr);

    QString panelTitle() const { return home_layout_texts::panelTitle.in(l()); }
    QString locationsCount() const { return home_layout_texts::locationsCount.in(l()); }
    QString disconnectButton() const { return home_layout_texts::disconnectButton.in(l()); }
    QString connectAction() const { return home_layout_texts::connectAction.in(l()); }
    QString settings() const { return home_layout_texts::settings.in(l()); }
    QString profile() const { return home_layout_texts::profile.in(l()); }
    QString ping() const { return home_layout_texts::ping.in(l()); }
    QString download() const { return home_layout_texts::download.in(l()); }
    QString upload() const { return home_layout_texts::upload.in(l()); }
    QString locationsUnavailable() const { return home_layout_texts::locationsUnavailable.in(l()); }
    QString reload() const { return home_layout_texts::reload.in(l()); }
    QString pickerText() const { return home_layout_texts::pickerText.in(l()); }
    // This text and the next come from home_texts, where they refer to the shared texts; the
    // getters above read home_layout_texts.
    QString connected() const { return home_texts::connected.in(l()); }
    QString disconnected() const { return home_texts::disconnected.in(l()); }
    // Returns the same object for the singleton's whole life. On a language switch it is the
    // signal, not a new pointer, that makes bindings run again.
    HomeLooks *looks() const { return m_looks; }

private:
    // Set once in the constructor and deleted by Qt along with its parent, so it needs no
    // destructor here.
    HomeLooks *m_looks;
};

} // namespace tavin
