#pragma once

// The settings screen's support section: the support info in the screen's
// language (the built-in contacts when the backend cannot give it), the
// contacts' Open and Copy, the one-time link to the Telegram support bot, and
// the way into the support chat. QML makes it over
// ScreenServices<SupportSectionServices>, which the frame provides; the
// screen hands in its language through `languageCode`.

#include "support/contacts/support_info.h"
#include "ui/ui_host.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tavin {

struct SupportSectionServices {
    UiHost *ui = nullptr;
    // The backend's calls; without: the built-in contacts only and no bot link.
    SupportRepository *support = nullptr;
    // The clipboard.
    std::function<void(QString)> copyText;
    // The way out to links (the launcher's allow-list); openUriExternally when empty.
    std::function<QCoro::Task<bool>(QUrl)> openLink;

    // Over the process's backend and the application's clipboard.
    static SupportSectionServices process(UiHost *ui);
};

class SupportSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The language to show the info in ("ru", "en-US", ...); "" until the
    // screen knows it. A new language loads the info anew.
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    // The support info's title, else "Support".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The info is on its way: from the start (the screen gives its language
    // once it knows it) until a load ends, so the panel never says the
    // contacts are unavailable before one has been tried.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool linkBusy READ linkBusy NOTIFY changed)
    // The support info as a map (title, description, workingHours,
    // quickActions, contacts), null while none is held.
    Q_PROPERTY(QVariant info READ infoMap NOTIFY changed)

public:
    // From QML: over ScreenServices<SupportSectionServices>.
    explicit SupportSectionState(QObject *parent = nullptr);
    explicit SupportSectionState(SupportSectionServices services, QObject *parent = nullptr);
    ~SupportSectionState() override;

    // The language's primary subtag, lower-cased ("" before the first one).
    QString languageCode() const { return m_language.value_or(QString()); }
    // Loads the info (not awaited) for a language other than the one held.
    void setLanguageCode(const QString &code);
    QString title() const;
    bool loading() const { return m_loading; }
    bool linkBusy() const { return m_linkBusy; }
    const std::optional<SupportInfo> &info() const { return m_info; }
    QVariant infoMap() const { return m_info ? QVariant(m_info->toMap()) : QVariant(); }

    // Any failure is replaced by the built-in contacts, without a message; an
    // answer for a language no longer wanted is dropped.
    QCoro::Task<> loadSupportInfo(QString languageCode);
    // Opens the contact's link; what does not open is copied.
    QCoro::Task<> openContactTask(SupportContact contact);
    // One request at a time; a link that does not open is copied; a failure
    // is the "unavailable" snack.
    QCoro::Task<> openSupportTelegramTask();

    Q_INVOKABLE void openSupportTelegram();
    Q_INVOKABLE void openSupportChat();
    Q_INVOKABLE void openContact(const QVariant &contact);
    // Copies the trimmed text with the "copied" snack; a blank text does nothing.
    Q_INVOKABLE void copyContact(const QString &text);

signals:
    void languageCodeChanged();
    void changed();

private:
    bool shown() const { return !m_disposed; }

    SupportSectionServices m_services;
    bool m_disposed = false;
    bool m_loading = true;
    bool m_linkBusy = false;
    std::optional<QString> m_language;
    std::optional<SupportInfo> m_info;
};

} // namespace tavin
