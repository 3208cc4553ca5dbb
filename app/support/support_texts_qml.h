/*
 * Exposes the support area's strings to QML as read-only properties, so that a screen binds to a
 * name and never touches the text tables. Each property has a getter that looks its string up
 * through l() at the moment of the read, and nothing is cached here. The properties share one
 * notify signal, languageChanged, inherited from TextsFace, so a single emission makes the
 * bindings call their getters again. The strings come from methods of the localizations object
 * itself and from the support_texts, diagnostics_texts and bug_report_texts tables.
 */
#pragma once

// The QML face of the support area's texts: `import Tavin.Support` gives the
// singleton SupportTexts, whose values follow the application language.

#include "support/report/bug_report_texts.h"
#include "support/report/diagnostics_texts.h"
#include "support/support_texts.h"

#include "settings/texts_face.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// Has no fields of its own. A new text needs two matching lines: a Q_PROPERTY with NOTIFY
// languageChanged and a getter that reads through l(). Without the NOTIFY a binding would keep the
// string of the language it first read.
class SupportTexts : public TextsFace {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The update-required screen's buttons.
    Q_PROPERTY(QString support READ support NOTIFY languageChanged)
    Q_PROPERTY(QString sendReport READ sendReport NOTIFY languageChanged)
    Q_PROPERTY(QString logOut READ logOut NOTIFY languageChanged)
    // The contacts panel and card.
    Q_PROPERTY(QString loadingContacts READ loadingContacts NOTIFY languageChanged)
    Q_PROPERTY(QString contactsUnavailable READ contactsUnavailable NOTIFY languageChanged)
    Q_PROPERTY(QString openInAppChat READ openInAppChat NOTIFY languageChanged)
    Q_PROPERTY(QString openLinkedTelegram READ openLinkedTelegram NOTIFY languageChanged)
    Q_PROPERTY(QString preparingSecureLink READ preparingSecureLink NOTIFY languageChanged)
    Q_PROPERTY(QString copy READ copy NOTIFY languageChanged)
    Q_PROPERTY(QString open READ open NOTIFY languageChanged)
    // Templates of a contact's button names: SupportTexts.copyNamed.arg(label).
    Q_PROPERTY(QString copyNamed READ copyNamed NOTIFY languageChanged)
    Q_PROPERTY(QString openNamed READ openNamed NOTIFY languageChanged)
    // The chat screen.
    Q_PROPERTY(QString chatTitle READ chatTitle NOTIFY languageChanged)
    Q_PROPERTY(QString refreshChat READ refreshChat NOTIFY languageChanged)
    Q_PROPERTY(QString back READ back NOTIFY languageChanged)
    Q_PROPERTY(QString writeToSupport READ writeToSupport NOTIFY languageChanged)
    Q_PROPERTY(QString chatIntro READ chatIntro NOTIFY languageChanged)
    Q_PROPERTY(QString messageHint READ messageHint NOTIFY languageChanged)
    Q_PROPERTY(QString send READ send NOTIFY languageChanged)
    Q_PROPERTY(QString messageFromYou READ messageFromYou NOTIFY languageChanged)
    Q_PROPERTY(QString messageFromSupport READ messageFromSupport NOTIFY languageChanged)
    // The diagnostics report's progress overlay.
    Q_PROPERTY(QString preparingReport READ preparingReport NOTIFY languageChanged)
    Q_PROPERTY(QString preparingReportBody READ preparingReportBody NOTIFY languageChanged)
    Q_PROPERTY(QString stageChecking READ stageChecking NOTIFY languageChanged)
    Q_PROPERTY(QString cancel READ cancel NOTIFY languageChanged)
    // The bug report sheet (English and Russian only).
    Q_PROPERTY(QString bugReportTitle READ bugReportTitle NOTIFY languageChanged)
    Q_PROPERTY(QString bugReportShortTitle READ bugReportShortTitle NOTIFY languageChanged)
    Q_PROPERTY(QString bugReportCategory READ bugReportCategory NOTIFY languageChanged)
    Q_PROPERTY(QString bugReportWhatHappened READ bugReportWhatHappened NOTIFY languageChanged)
    Q_PROPERTY(QString bugReportSend READ bugReportSend NOTIFY languageChanged)
    Q_PROPERTY(QString bugReportSending READ bugReportSending NOTIFY languageChanged)

public:
    // The parent has a default because the QML engine builds a QML_SINGLETON that has no static
    // create() through its default constructor.
    explicit SupportTexts(QObject *parent = nullptr) : TextsFace(parent) {}

    // This getter and the next two call methods of the localizations object. The getters after
    // them take an entry of a text table instead and ask it with in() for the string that fits
    // l().
    QString support() const { return l().support(); }
    QString sendReport() const { return l().sendReport(); }
    QString logOut() const { return l().logOut(); }
    QString loadingContacts() const { return support_texts::loadingContacts.in(l()); }
    QString contactsUnavailable() const { return support_texts::contactsUnavailable.in(l()); }
    QString openInAppChat() const { return support_texts::openInAppChat.in(l()); }
    QString openLinkedTelegram() const { return support_texts::openLinkedTelegram.in(l()); }
    QString preparingSecureLink() const { return support_texts::preparingSecureLink.in(l()); }
    QString copy() const { return support_texts::copy.in(l()); }
    QString open() const { return support_texts::open.in(l()); }
    // Returned unfilled, placeholder included, because the contact's label is known only to the
    // calling QML. A translation that lost its placeholder would show a button name without the
    // label.
    QString copyNamed() const { return support_texts::copyNamed.in(l()); }
    QString openNamed() const { return support_texts::openNamed.in(l()); }
    QString chatTitle() const { return support_texts::chatTitle.in(l()); }
    QString refreshChat() const { return support_texts::refreshChat.in(l()); }
    QString back() const { return support_texts::back.in(l()); }
    QString writeToSupport() const { return support_texts::writeToSupport.in(l()); }
    QString chatIntro() const { return support_texts::chatIntro.in(l()); }
    QString messageHint() const { return support_texts::messageHint.in(l()); }
    QString send() const { return support_texts::send.in(l()); }
    QString messageFromYou() const { return support_texts::messageFromYou.in(l()); }
    QString messageFromSupport() const { return support_texts::messageFromSupport.in(l()); }
    // From here to cancel() the strings come from diagnostics_texts, so a change of wording
    // belongs in that table and not in support_texts.
    QString preparingReport() const { return diagnostics_texts::preparingReport.in(l()); }
    QString preparingReportBody() const { return diagnostics_texts::preparingReportBody.in(l()); }
    QString stageChecking() const { return diagnostics_texts::stageChecking.in(l()); }
    QString cancel() const { return diagnostics_texts::cancel.in(l()); }
    // The sheet's getters carry a prefix that the table's entries lack, since all the tables share
    // one set of property names here: send() is already taken by support_texts::send, so
    // bug_report_texts::send has to appear as bugReportSend().
    QString bugReportTitle() const { return bug_report_texts::title.in(l()); }
    QString bugReportShortTitle() const { return bug_report_texts::shortTitle.in(l()); }
    QString bugReportCategory() const { return bug_report_texts::category.in(l()); }
    QString bugReportWhatHappened() const { return bug_report_texts::whatHappened.in(l()); }
    QString bugReportSend() const { return bug_report_texts::send.in(l()); }
    QString bugReportSending() const { return bug_report_texts::sending.in(l()); }
};

} // namespace tavin
