/*
 * Keeps the support section's state and carries out its actions, with all outside work going
 * through the injected services. A new language starts a load that ends with either the backend's
 * info or the built-in one, and one signal, changed, announces title, info and both busy flags.
 * The slots QML calls start coroutines without waiting for them, so each coroutine guards itself
 * with a QPointer and tests it after a suspension before touching members. Links that cannot be
 * opened end in copyContact, so the user still gets the address.
 */
#include "support/contacts/support_section_state.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "core/screen_services.h"
#include "settings/app_localizations.h"
#include "settings/appearance_settings.h"
#include "settings/frame_texts.h"
#include "settings/link_launcher.h"
#include "support/support_routes.h"
#include "support/support_texts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace tavin {

namespace {

const AppLocalizations &l() { return currentAppLocalizations(); }

} // namespace

SupportSectionServices SupportSectionServices::process(UiHost *ui)
{
    // One repository serves every caller and lives until the process ends, so the raw pointer in
    // the services outlives the sections using it.
    static BackendSupportRepository support;
    SupportSectionServices s;
    s.ui = ui;
    s.support = &support;
    s.copyText = [](QString text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    return s;
}

SupportSectionState::SupportSectionState(QObject *parent)
    : SupportSectionState(ScreenServices<SupportSectionServices>::make(), parent)
{
}

SupportSectionState::SupportSectionState(SupportSectionServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // Filled in once here, so the coroutines below can call openLink without testing it; the other
    // services are tested where they are used.
    if (!m_services.openLink)
        m_services.openLink = [](QUrl link) { return openUriExternally(std::move(link)); };
    // The fallback title follows the application language.
    onLanguageChange(this, [this] { emit changed(); });
}

SupportSectionState::~SupportSectionState() { m_disposed = true; }

QString SupportSectionState::title() const
{
    // Trimming only decides whether the title is blank; the title itself is returned as received.
    if (m_info && !m_info->title.trimmed().isEmpty())
        return m_info->title;
    return frame_texts::supportTitle.in(l());
}

void SupportSectionState::setLanguageCode(const QString &code)
{
    // Reduces a tag to its first part: " en-US " gives "en". Moving from "en-US" to "en-GB"
    // therefore loads nothing.
    const QString language = code.trimmed().toLower().section(QLatin1Char('-'), 0, 0);
    if (language.isEmpty() || m_language == language)
        return;
    // Must be set before the load starts, because the load compares its own language with this one
    // and drops its result when they differ.
    m_language = language;
    emit languageCodeChanged();
    spawnLogged(loadSupportInfo(language), QStringLiteral("Support info load"));
}

// The argument must be in the reduced form setLanguageCode stores: with "ru" held, a call with
// "ru-RU" would have its result dropped.
QCoro::Task<> SupportSectionState::loadSupportInfo(QString languageCode)
{
    QPointer<SupportSectionState> self(this);
    setIfChanged(this, m_loading, true, &SupportSectionState::changed);
    SupportRepository *repository = m_services.support;
    std::optional<SupportInfo> info;
    if (repository) {
        auto outcome = co_await outcomeOf(repository->getSupportInfo(languageCode));
        // The section may be destroyed during the request; from then on no member may be touched,
        // not even to read m_disposed.
        if (!self)
            co_return;
        if (outcome.value)
            info = std::move(*outcome.value);
        else
            logError(QStringLiteral("⚠️ Support info unavailable, showing the built-in contacts: "),
                     outcome.failure);
    }
    if (!info)
        info = fallbackSupportInfo(languageCode);
    // A newer request for another language is running: its answer wins.
    if (!shown() || m_language != languageCode)
        co_return;
    // Info and flag change together under one signal, so a listener does not see loading ended
    // with the old info. A dropped answer leaves the flag to the newer load.
    m_info = std::move(info);
    m_loading = false;
    emit changed();
}

void SupportSectionState::copyContact(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    if (m_services.copyText)
        m_services.copyText(trimmed);
    if (shown() && m_services.ui)
        m_services.ui->showSnack(support_texts::contactCopied.in(l()), SnackOptions::seconds(4));
}

void SupportSectionState::openContact(const QVariant &contact)
{
    spawnLogged(openContactTask(SupportContact::fromMap(contact.toMap())), QStringLiteral("Open support contact"));
}

QCoro::Task<> SupportSectionState::openContactTask(SupportContact contact)
{
    QPointer<SupportSectionState> self(this);
    const QString link = contact.url.trimmed();
    if (!link.isEmpty()) {
        const QUrl url(link, QUrl::StrictMode);
        if (url.isValid()) {
            const bool opened = co_await m_services.openLink(url);
            if (!self || opened)
                co_return;
        }
    }
    // Reached when the link is empty, malformed or was not opened. The readable value is preferred
    // to the link; if both are empty, copyContact does nothing.
    copyContact(contact.value.isEmpty() ? link : contact.value);
}

void SupportSectionState::openSupportTelegram()
{
    spawnLogged(openSupportTelegramTask(), QStringLiteral("Open support Telegram"));
}

QCoro::Task<> SupportSectionState::openSupportTelegramTask()
{
    // The flag is set before the first suspension, so a second press while a request runs ends
    // here.
    if (m_linkBusy)
        co_return;
    QPointer<SupportSectionState> self(this);
    setIfChanged(this, m_linkBusy, true, &SupportSectionState::changed);
    bool failed = true;
    if (!m_services.support) {
        logLine(QStringLiteral("⚠️ Support Telegram link failed: no support backend"));
    } else {
        SupportRepository *support = m_services.support;
        // outcomeOf turns an exception into a value, so a failed request still reaches the end,
        // where the busy flag is cleared.
        Outcome<QUrl> link = co_await outcomeOf(support->createSupportTelegramLink());
        if (!self)
            co_return;
        Outcome<bool> opened;
        if (link.value)
            opened = co_await outcomeOf(m_services.openLink(*link.value));
        if (!self)
            co_return;
        // If the request failed, nothing was opened and opened is empty on both sides, so at most
        // one of the two failures is set.
        if (const std::exception_ptr failure = link.failure ? link.failure : opened.failure)
            logError(QStringLiteral("⚠️ Support Telegram link failed: "), failure);
        else
            failed = false;
        // A launcher that answers false is not counted as a failure: the link is copied with the
        // "copied" snack, and the "unavailable" one stays away.
        if (opened.value && !*opened.value)
            copyContact(link.value->toString());
    }
    if (!shown())
        co_return;
    if (failed && m_services.ui)
        m_services.ui->showSnack(support_texts::contactsUnavailable.in(l()), SnackOptions::seconds(4));
    setIfChanged(this, m_linkBusy, false, &SupportSectionState::changed);
}

void SupportSectionState::openSupportChat()
{
    if (m_services.ui)
        m_services.ui->open(support_routes::chat);
}

} // namespace tavin
