/*
 * Offers the fixed texts of the settings screen as read-only properties of one QML object. A
 * getter looks its entry up in the text tables anew on each call, so no string is stored here that
 * could go stale. The properties share the notify signal languageChanged, which comes from
 * TextsFace: when it fires, QML bindings read their getters again and the shown texts change in
 * place.
 */
#pragma once

// The QML face of the settings screen's texts: `import Tavin.Frame` gives the
// singleton SettingsTexts, whose values follow the application language.

#include "settings/frame_texts.h"

#include "settings/texts_face.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// A new text needs both a getter and a property with NOTIFY languageChanged; without the notify a
// binding would keep showing the text of the previous language.
class SettingsTexts : public TextsFace {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title NOTIFY languageChanged)
    Q_PROPERTY(QString back READ back NOTIFY languageChanged)
    Q_PROPERTY(QString appTitle READ appTitle NOTIFY languageChanged)
    Q_PROPERTY(QString appSubtitle READ appSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    // "Language, %1": the language button's name with the current choice.
    Q_PROPERTY(QString languageButtonName READ languageButtonName NOTIFY languageChanged)
    Q_PROPERTY(QString autostart READ autostart NOTIFY languageChanged)
    Q_PROPERTY(QString supportContactsSubtitle READ supportContactsSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString reportTitle READ reportTitle NOTIFY languageChanged)
    Q_PROPERTY(QString reportSubtitle READ reportSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString reportIntro READ reportIntro NOTIFY languageChanged)
    Q_PROPERTY(QString bugReportLine READ bugReportLine NOTIFY languageChanged)
    Q_PROPERTY(QString reportBug READ reportBug NOTIFY languageChanged)
    Q_PROPERTY(QString sendReport READ sendReport NOTIFY languageChanged)

public:
    // Callable without arguments because the QML engine makes the singleton itself.
    explicit SettingsTexts(QObject *parent = nullptr);

    QString title() const { return frame_texts::settingsTitle.in(l()); }
    // The one text here taken from shared_texts instead of frame_texts.
    QString back() const { return shared_texts::back.in(l()); }
    QString appTitle() const { return frame_texts::appSectionTitle.in(l()); }
    QString appSubtitle() const { return frame_texts::appSectionSubtitle.in(l()); }
    QString language() const { return frame_texts::languageTitle.in(l()); }
    // Returns the pattern with %1 still in it; the reader of the property fills in the current
    // choice.
    QString languageButtonName() const { return frame_texts::languageButtonName.in(l()); }
    QString autostart() const { return frame_texts::autostartTitle.in(l()); }
    QString supportContactsSubtitle() const { return frame_texts::supportContactsSubtitle.in(l()); }
    // The report section's heading is the entry named supportTitle.
    QString reportTitle() const { return frame_texts::supportTitle.in(l()); }
    QString reportSubtitle() const { return frame_texts::reportSectionSubtitle.in(l()); }
    QString reportIntro() const { return frame_texts::reportIntro.in(l()); }
    QString bugReportLine() const { return frame_texts::bugReportLine.in(l()); }
    QString reportBug() const { return frame_texts::reportBugButton.in(l()); }
    QString sendReport() const { return frame_texts::sendReportButton.in(l()); }
};

} // namespace tavin
