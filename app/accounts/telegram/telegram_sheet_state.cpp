/*
 * Drives the Telegram sign-in sheet: it requests a challenge from the session, polls it on a timer
 * and, once it is confirmed, signs in or hands it to the caller's handler, then closes the route
 * with the outcome. showTelegramSignInSheet creates the state, opens the route, attaches it,
 * starts the first challenge and disposes of the state when the route ends. The coroutines share
 * the current challenge and a set of busy flags that stop an action from overlapping itself. The
 * sheet can vanish or change during any wait, so they check for that before touching members
 * again, and a generation number tells late answers from current ones.
 */
#include "accounts/telegram/telegram_sheet_state.h"

#include "settings/appearance_settings.h"

#include "accounts/session/session_controller.h"
#include "accounts/accounts_routes.h"
#include "accounts/telegram/telegram_texts.h"
#include "accounts/telegram/telegram_links.h"
#include "accounts/telegram/telegram_proxy_link_resolver.h"

#include "backend/backend_error_localization.h"
#include "core/async.h"
#include "core/clock.h"
#include "settings/backend_error_texts.h"
#include "settings/link_launcher.h"

#include <QQmlEngine>

namespace tavin {

using namespace telegram_texts;

namespace {

std::function<QCoro::Task<bool>(QUrl)> linkOpener(const TelegramSheetServices &services)
{
    if (services.openUrl)
        return services.openUrl;
    return [](QUrl link) { return openUriExternally(std::move(link)); };
}

} // namespace

TelegramSignInSheetState::TelegramSignInSheetState(TelegramSheetServices services, TelegramSheetOptions options,
                                                   QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_options(std::move(options))
{
    // Blank options are filled in once here, so later code can use them as its fallback without
    // asking for the defaults again.
    if (m_options.botUsername.trimmed().isEmpty())
        m_options.botUsername = defaultTelegramBotName();
    if (m_options.freeProxyShortLink.isEmpty())
        m_options.freeProxyShortLink = freeProxyShortLink();
    // The getters build their texts when read, so a language change only has to make the bindings
    // read them again.
    onLanguageChange(this, [this] {
        emit changed();
        emit expiryChanged();
    });
    m_expiryTicker.setInterval(std::chrono::seconds(1));
    connect(&m_expiryTicker, &QTimer::timeout, this, &TelegramSignInSheetState::expiryChanged);
}

TelegramSignInSheetState::~TelegramSignInSheetState() { dispose(); }

// The session must be set. showTelegramSignInSheet checks this before it creates the state.
SessionController &TelegramSignInSheetState::session() const { return *m_services.session; }

const Clock &TelegramSignInSheetState::clock() const { return *m_services.clock; }

// Must run before anything can close the sheet, since closeWith needs the route. Without it
// dispose() also sends no cancellation.
void TelegramSignInSheetState::attach(RouteHandle route)
{
    m_route = std::move(route);
    m_attached = true;
}

void TelegramSignInSheetState::setFlag(bool &flag, bool on)
{
    if (flag == on)
        return;
    flag = on;
    emit changed();
}

void TelegramSignInSheetState::setErrorText(std::optional<QString> text)
{
    if (m_errorText.assign(text ? LiveText(*text) : LiveText()))
        emit changed();
}

void TelegramSignInSheetState::setErrorText(const Tr4 &row)
{
    if (m_errorText.assign(LiveText(row)))
        emit changed();
}

void TelegramSignInSheetState::setInfoText(std::optional<QString> text)
{
    if (m_infoText.assign(text ? LiveText(*text) : LiveText()))
        emit changed();
}

void TelegramSignInSheetState::setInfoText(const Tr4 &row)
{
    if (m_infoText.assign(LiveText(row)))
        emit changed();
}

QString TelegramSignInSheetState::badgeText() const
{
    // Starting and finishing outrank the phase. After a new request the old challenge stays in
    // place until the answer comes, so an expired one would otherwise still show as expired while
    // its successor is prepared.
    if (m_starting)
        return tgBadgePreparing.current();
    if (m_finishing)
        return tgBadgeFinishing.current();
    switch (m_challenge ? m_challenge->phase : TelegramAuthChallengePhase::unknown) {
    case TelegramAuthChallengePhase::unknown: break;
    case TelegramAuthChallengePhase::pending: return tgBadgePending.current();
    case TelegramAuthChallengePhase::confirmed: return tgBadgeConfirmed.current();
    case TelegramAuthChallengePhase::consumed: return tgBadgeConsumed.current();
    case TelegramAuthChallengePhase::expired: return tgBadgeExpired.current();
    case TelegramAuthChallengePhase::canceled: return tgBadgeCanceled.current();
    }
    return tgBadgeUnknown.current();
}

bool TelegramSignInSheetState::badgeIsError() const
{
    // Follows the same precedence as badgeText, so a progress text is never coloured by the phase
    // of the former challenge.
    if (m_starting || m_finishing || !m_challenge)
        return false;
    return m_challenge->phase == TelegramAuthChallengePhase::expired
        || m_challenge->phase == TelegramAuthChallengePhase::canceled;
}

QString TelegramSignInSheetState::botText() const
{
    QString bot = m_challenge ? m_challenge->botUsername.trimmed() : QString();
    if (bot.isEmpty())
        bot = m_options.botUsername.trimmed();
    return QLatin1Char('@') + bot;
}

QString TelegramSignInSheetState::expiryText() const
{
    return telegramExpiryText(currentAppLocalizations(), m_challenge ? m_challenge->expiresAt : std::nullopt,
                              clock().now());
}

QString TelegramSignInSheetState::confirmedName() const
{
    if (!m_challenge || !m_challenge->telegramUsername)
        return {};
    const QString name = m_challenge->telegramUsername->trimmed();
    // A blank name gives an empty text rather than a lone "@".
    return name.isEmpty() ? QString() : QLatin1Char('@') + name;
}

// Call this after the challenge changes. A ticker that is already running is left alone, because
// restarting it on each poll would keep pushing back its next tick; the signal at the end
// refreshes the text without waiting for one.
void TelegramSignInSheetState::updateExpiryTicker()
{
    const bool counting = isShown() && m_challenge && m_challenge->expiresAt;
    if (counting && !m_expiryTicker.isActive())
        m_expiryTicker.start();
    else if (!counting)
        m_expiryTicker.stop();
    emit expiryChanged();
}

void TelegramSignInSheetState::stopPollTimer()
{
    if (!m_pollTimer)
        return;
    m_pollTimer->stop();
    // A tick may be what ends polling.
    m_pollTimer.release()->deleteLater();
}

// Replaces the former timer, so at most one is active, and checks at once instead of letting the
// first period pass.
void TelegramSignInSheetState::startPolling()
{
    stopPollTimer();
    m_pollTimer = std::make_unique<QTimer>();
    m_pollTimer->setInterval(m_services.pollPeriod);
    connect(m_pollTimer.get(), &QTimer::timeout, this, &TelegramSignInSheetState::checkStatus);
    m_pollTimer->start();
    checkStatus();
}

void TelegramSignInSheetState::closeWith(bool result)
{
    // Set before the route closes, because the end of the route leads to dispose(), which must not
    // cancel a challenge that has been dealt with.
    m_closedWithResult = true;
    stopPollTimer();
    if (UiHost *ui = m_services.ui)
        ui->close(m_route, result);
}

void TelegramSignInSheetState::requestNewChallenge()
{
    spawnLogged(startChallenge(), QStringLiteral("Telegram challenge"));
}

void TelegramSignInSheetState::checkStatus() { spawnLogged(pollOnce(), QStringLiteral("Telegram challenge poll")); }

void TelegramSignInSheetState::openTelegramAction() { spawnLogged(openTelegram(), QStringLiteral("Opening Telegram")); }

void TelegramSignInSheetState::openFreeProxyAction()
{
    spawnLogged(openFreeProxy(), QStringLiteral("Opening the free proxy"));
}

QCoro::Task<> TelegramSignInSheetState::startChallenge()
{
    const QPointer<TelegramSignInSheetState> self(this);
    // Stops the old polling first, so no tick asks about a challenge that is being replaced.
    stopPollTimer();
    if (!isShown())
        co_return;
    // Each request takes its own number. If two requests get 1 and 2, the answer to the first
    // finds 2 here and is dropped, leaving the busy flag to the second.
    const quint64 generation = ++m_challengeGeneration;
    setFlag(m_starting, true);
    setErrorText(std::nullopt);
    setInfoText(std::nullopt);
    Outcome<TelegramAuthChallenge> outcome = co_await outcomeOf(session().createTelegramChallenge());
    std::exception_ptr failure = outcome.failure;
    std::optional<TelegramAuthChallenge> &created = outcome.value;
    // A newer "New request" owns the sheet now.
    if (!self || !isShown() || generation != m_challengeGeneration)
        co_return;
    setFlag(m_starting, false);
    // On failure the former challenge stays, but its polling is already stopped, so nothing more
    // happens until the user acts.
    if (failure) {
        setErrorText(localizeTelegramSignInError(failure));
        co_return;
    }
    m_challenge = std::move(created);
    emit changed();
    updateExpiryTicker();
    startPolling();
}

QCoro::Task<> TelegramSignInSheetState::pollOnce()
{
    // A tick that comes while a poll or the final exchange is running is dropped, not queued; the
    // next tick asks again.
    if (!m_challenge || m_polling || m_finishing || !isShown())
        co_return;
    const QPointer<TelegramSignInSheetState> self(this);
    const quint64 generation = m_challengeGeneration;
    setFlag(m_polling, true);
    // A failed poll shows as interrupted.
    const std::optional<TelegramAuthChallenge> updated =
        (co_await outcomeOf(session().pollTelegramChallenge(*m_challenge))).value;
    if (!self)
        co_return;
    // The answer belongs to a challenge that "New request" replaced meanwhile.
    if (!isShown() || generation != m_challengeGeneration) {
        // The flag is cleared even for an outdated answer. As long as it is set, checks of the new
        // challenge return at once, and polling would never resume.
        setFlag(m_polling, false);
        co_return;
    }
    if (!updated) {
        // The timer keeps running after a failed poll, so an interruption heals itself with the
        // next successful answer.
        setInfoText(tgInfoInterrupted);
        setFlag(m_polling, false);
        co_return;
    }
    // The answer is merged into the current challenge, which keeps its secret and bot fields and
    // whatever optional value the answer leaves out.
    m_challenge = m_challenge->copyWith(updated->message, updated->phase, updated->expiresAt, updated->confirmedAt,
                                        updated->telegramUserId, updated->telegramUsername);
    const TelegramAuthChallengePhase phase = m_challenge->phase;
    // Any other phase clears the info text, which also removes an "interrupted" note left by an
    // earlier failed poll.
    if (phase == TelegramAuthChallengePhase::confirmed)
        setInfoText(m_options.onConfirmed ? tgInfoLinking : tgInfoFinishing);
    else
        setInfoText(std::nullopt);
    emit changed();
    updateExpiryTicker();
    switch (phase) {
    case TelegramAuthChallengePhase::confirmed:
        stopPollTimer();
        // Polling stays marked until the exchange answered, so no tick overlaps it.
        co_await finish();
        if (!self)
            co_return;
        break;
    case TelegramAuthChallengePhase::consumed:
        stopPollTimer();
        setErrorText(tgErrorConsumed);
        break;
    case TelegramAuthChallengePhase::expired:
        stopPollTimer();
        setErrorText(tgErrorExpired);
        break;
    case TelegramAuthChallengePhase::canceled:
        stopPollTimer();
        setErrorText(tgErrorCanceled);
        break;
    // An unknown phase is treated like a pending one: the timer goes on, and a later answer can
    // still settle the challenge.
    case TelegramAuthChallengePhase::unknown:
    case TelegramAuthChallengePhase::pending: break;
    }
    setFlag(m_polling, false);
}

// Ends a confirmed challenge in one of two ways: without a handler the session signs in, with one
// the caller decides. Success closes the sheet with true; a failure keeps it open with polling
// stopped.
QCoro::Task<> TelegramSignInSheetState::finish()
{
    if (!m_challenge || m_finishing || !isShown())
        co_return;
    const QPointer<TelegramSignInSheetState> self(this);
    setFlag(m_finishing, true);
    setErrorText(std::nullopt);
    // A copy, because a new request may replace the member while the exchange is still running.
    const TelegramAuthChallenge challenge = *m_challenge;
    if (!m_options.onConfirmed) {
        SessionController &controller = session();
        const bool ok = co_await controller.signInWithTelegram(challenge);
        if (!self || !isShown())
            co_return;
        if (ok) {
            closeWith(true);
        } else if (controller.pendingDeviceLimit()) {
            // A pending device limit is tested before the error text, so it is not shown as a
            // failed sign-in. The sheet closes with false and the pending state stays with the
            // session controller.
            closeWith(false);
        } else {
            setFlag(m_finishing, false);
            setErrorText(controller.lastError().value_or(telegramSignInFallbackText(currentAppLocalizations())));
        }
        co_return;
    }
    // The local copy keeps the callable, and anything it captured, alive for the whole wait even
    // if the sheet is destroyed meanwhile.
    const TelegramConfirmedHandler handler = m_options.onConfirmed;
    const std::optional<QString> failure = co_await handler(challenge);
    if (!self || !isShown())
        co_return;
    // The handler reports success by returning no text; even an empty text means failure.
    if (!failure) {
        closeWith(true);
        co_return;
    }
    setFlag(m_finishing, false);
    setErrorText(std::nullopt);
    // A handler's failure is shown as a snack instead of the sheet's error line, with the general
    // text standing in for a blank one.
    const QString text = failure->trimmed();
    if (UiHost *ui = m_services.ui)
        ui->showSnack(text.isEmpty() ? telegramSignInFallbackText(currentAppLocalizations()) : text,
                      SnackOptions::seconds(4, false, true));
}

QCoro::Task<> TelegramSignInSheetState::openTelegram()
{
    if (!m_challenge || m_openingTelegram || !isShown())
        co_return;
    const QPointer<TelegramSignInSheetState> self(this);
    // The challenge's own bot wins over the one from the options, as in botText.
    QString bot = m_challenge->botUsername.trimmed();
    if (bot.isEmpty())
        bot = m_options.botUsername.trimmed();
    const QList<QUrl> links = telegramLaunchLinks(m_challenge->botDeepLinkUrl, m_challenge->botMessage, bot);
    if (links.isEmpty()) {
        setErrorText(tgErrorNoLinks);
        co_return;
    }
    setFlag(m_openingTelegram, true);
    setErrorText(std::nullopt);
    setInfoText(tgInfoOpening);
    const std::function<QCoro::Task<bool>(QUrl)> open = linkOpener(m_services);
    // The links in turn until one opens; a failure ends the loop.
    const auto openFirst = [](std::function<QCoro::Task<bool>(QUrl)> open, QList<QUrl> links,
                              QPointer<TelegramSignInSheetState> self) -> QCoro::Task<bool> {
        // The lambda captures nothing and takes everything as by-value parameters: those are kept
        // in the coroutine's frame, while captures would belong to the lambda object.
        for (const QUrl &link : links) {
            if (co_await open(link))
                co_return true;
            // Once the sheet is gone, no further link is tried.
            if (!self)
                break;
        }
        co_return false;
    };
    const Outcome<bool> opened = co_await outcomeOf(openFirst(open, links, self));
    if (!self || !isShown())
        co_return;
    // The failure is examined first, since the value may only be read when the attempts ended
    // without one.
    if (opened.failure)
        setErrorText(localizeTelegramSignInError(opened.failure));
    else if (!*opened.value)
        setErrorText(tgErrorNotOpened);
    setFlag(m_openingTelegram, false);
}

QCoro::Task<> TelegramSignInSheetState::openFreeProxy()
{
    // Needs no challenge, unlike openTelegram, so the proxy can be opened while the first
    // challenge is still being requested or after that has failed.
    if (m_freeProxyBusy || !isShown())
        co_return;
    const QPointer<TelegramSignInSheetState> self(this);
    setFlag(m_freeProxyBusy, true);
    setErrorText(std::nullopt);
    std::function<QCoro::Task<QUrl>(QUrl)> resolve = m_services.resolveFreeProxy;
    if (!resolve)
        resolve = [](QUrl shortLink) { return resolveFreeProxyLink(std::move(shortLink)); };
    const std::function<QCoro::Task<bool>(QUrl)> open = linkOpener(m_services);
    // Resolved, then opened; either failing is the proxy's error.
    const auto resolveAndOpen = [](std::function<QCoro::Task<QUrl>(QUrl)> resolve,
                                   std::function<QCoro::Task<bool>(QUrl)> open, QUrl shortLink) -> QCoro::Task<> {
        const QUrl link = co_await resolve(std::move(shortLink));
        // An opener that answers false is turned into an exception, so it takes the same error
        // path as a failed resolution.
        if (!(co_await open(link)))
            throw AppException(tgErrorProxy.current());
    };
    const std::exception_ptr failure =
        (co_await outcomeOf(resolveAndOpen(resolve, open, m_options.freeProxyShortLink))).failure;
    if (!self || !isShown())
        co_return;
    if (failure)
        setErrorText(localizeTelegramSignInError(failure));
    else
        setInfoText(tgInfoProxyOpened);
    setFlag(m_freeProxyBusy, false);
}

void TelegramSignInSheetState::dispose()
{
    // The end of the route and the destructor both lead here, so the second call must do nothing.
    if (m_disposed)
        return;
    m_disposed = true;
    stopPollTimer();
    m_expiryTicker.stop();
    // Only a challenge last seen as pending on an attached sheet is cancelled. One that was
    // confirmed, used up, expired or canceled is left alone.
    if (!m_attached || m_closedWithResult || !m_challenge || m_challenge->phase != TelegramAuthChallengePhase::pending)
        return;
    // Fire and forget: the answer and any failure are of no interest any more.
    SessionController &controller = session();
    const TelegramAuthChallenge challenge = *m_challenge;
    // The task may outlive this object, so it gets the challenge as a copy and does not touch the
    // state. The controller is passed by reference and must outlive the request.
    spawnLogged(
        [](SessionController &c, TelegramAuthChallenge pending) -> QCoro::Task<> {
            co_await outcomeOf(c.cancelTelegramChallenge(std::move(pending)));
        }(controller, challenge),
        QStringLiteral("Telegram challenge cancel"));
}

QCoro::Task<bool> showTelegramSignInSheet(TelegramSheetServices services, TelegramSheetOptions options)
{
    UiHost *ui = services.ui;
    if (!ui || !services.session)
        co_return false;
    const RouteOptions routeOptions =
        options.fullScreenDialog ? RouteOptions::fullScreenDialogPage() : RouteOptions::page();
    // The pointer is guarded because the state may be deleted while the route is open; it is
    // tested again after the wait.
    const QPointer<TelegramSignInSheetState> state = new TelegramSignInSheetState(services, std::move(options));
    // Without this the QML engine could take ownership of the parentless object and let its
    // garbage collector delete it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    const RouteHandle route =
        ui->openWithState(accounts_routes::telegramSignIn, QStringLiteral("sheet"), state, routeOptions);
    // A route that has already finished gets no challenge. The wait below then just picks up its
    // result.
    if (!route.isFinished()) {
        state->attach(route);
        state->requestNewChallenge();
    }
    const RouteResult result = co_await route.result();
    if (state)
        state->dispose();
    // A route that ends without a result counts as not signed in.
    co_return result && result->toBool();
}

} // namespace tavin
