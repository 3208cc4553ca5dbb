#pragma once

// The Telegram sign-in sheet: a page of its own that creates a challenge,
// opens the bot in Telegram, polls the challenge until it is confirmed and
// then exchanges it (or hands it to the caller's callback). It closes itself
// with true (signed in, linked) or false (stopped at the device limit); a
// page the user closes cancels a still pending challenge.

#include "accounts/accounts_routes.h"
#include "accounts/telegram/telegram_auth_challenge.h"

#include "core/clock.h"
#include "settings/live_text.h"
#include "ui/ui_host.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavin {

class SessionController;

// The confirmed challenge handed to a caller that does its own exchange:
// none on success, else a failure text.
using TelegramConfirmedHandler = std::function<QCoro::Task<std::optional<QString>>(TelegramAuthChallenge)>;

// The session and the host are required; empty seams take the platform's.
struct TelegramSheetServices {
    SessionController *session = nullptr;
    UiHost *ui = nullptr;
    const Clock *clock = &Clock::system();
    // Opens a link in an external application (default openUriExternally).
    std::function<QCoro::Task<bool>(QUrl)> openUrl = {};
    // Follows the free-proxy short link (default resolveFreeProxyLink).
    std::function<QCoro::Task<QUrl>(QUrl)> resolveFreeProxy = {};
    std::chrono::milliseconds pollPeriod{2000};
};

struct TelegramSheetOptions {
    bool isRegistration = false;
    // Empty: the build's bot name and free-proxy short link.
    QString botUsername;
    QUrl freeProxyShortLink;
    TelegramConfirmedHandler onConfirmed = {};
    // The sign-in screen's page has a close button; linking and
    // re-authentication push an ordinary page with a back button.
    bool fullScreenDialog = true;
};

class TelegramSignInSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showTelegramSignInSheet")
    Q_PROPERTY(bool isRegistration READ isRegistration CONSTANT)
    Q_PROPERTY(bool fullScreenDialog READ fullScreenDialog CONSTANT)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    Q_PROPERTY(bool openingTelegram READ openingTelegram NOTIFY changed)
    Q_PROPERTY(bool freeProxyBusy READ freeProxyBusy NOTIFY changed)
    Q_PROPERTY(bool polling READ polling NOTIFY changed)
    Q_PROPERTY(bool finishing READ finishing NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString infoText READ infoText NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(bool badgeIsError READ badgeIsError NOTIFY changed)
    Q_PROPERTY(QString botText READ botText NOTIFY changed)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY expiryChanged)
    Q_PROPERTY(QString confirmedName READ confirmedName NOTIFY changed)
    // A challenge was created (a failed "New request" keeps the earlier one).
    Q_PROPERTY(bool hasChallenge READ hasChallenge NOTIFY changed)

public:
    TelegramSignInSheetState(TelegramSheetServices services, TelegramSheetOptions options, QObject *parent = nullptr);
    ~TelegramSignInSheetState() override;

    bool isRegistration() const { return m_options.isRegistration; }
    bool fullScreenDialog() const { return m_options.fullScreenDialog; }
    bool starting() const { return m_starting; }
    bool openingTelegram() const { return m_openingTelegram; }
    bool freeProxyBusy() const { return m_freeProxyBusy; }
    bool polling() const { return m_polling; }
    bool finishing() const { return m_finishing; }
    bool closedWithResult() const { return m_closedWithResult; }
    QString errorText() const { return m_errorText.text(); }
    QString infoText() const { return m_infoText.text(); }
    QString badgeText() const;
    bool badgeIsError() const;
    // "@bot": the challenge's bot, else the default one.
    QString botText() const;
    QString expiryText() const;
    // "@name" once Telegram reported who confirmed; else empty.
    QString confirmedName() const;
    const std::optional<TelegramAuthChallenge> &challenge() const { return m_challenge; }
    bool hasChallenge() const { return m_challenge.has_value(); }
    bool pollTimerRunning() const { return m_pollTimer != nullptr; }

    // Shown from attach() until the route ended or dispose().
    void attach(RouteHandle route);
    bool isShown() const { return m_attached && !m_disposed; }

    // The buttons (their coroutines run unawaited).
    Q_INVOKABLE void requestNewChallenge();
    Q_INVOKABLE void checkStatus();
    Q_INVOKABLE void openTelegramAction();
    Q_INVOKABLE void openFreeProxyAction();

    QCoro::Task<> startChallenge();
    QCoro::Task<> pollOnce();
    QCoro::Task<> finish();
    QCoro::Task<> openTelegram();
    QCoro::Task<> openFreeProxy();
    // The route ended: the timers stop, and a pending challenge the sheet did
    // not finish itself is cancelled (not awaited).
    void dispose();

signals:
    void changed();
    void expiryChanged();

private:
    SessionController &session() const;
    const Clock &clock() const;
    void stopPollTimer();
    void startPolling();
    void closeWith(bool result);
    // A row of the texts table is kept as the row: it reads in the language of the moment.
    void setErrorText(std::optional<QString> text);
    void setErrorText(const Tr4 &row);
    void setInfoText(std::optional<QString> text);
    void setInfoText(const Tr4 &row);
    void setFlag(bool &flag, bool on);
    void updateExpiryTicker();

    TelegramSheetServices m_services;
    TelegramSheetOptions m_options;
    RouteHandle m_route;
    std::optional<TelegramAuthChallenge> m_challenge;
    // Moves on with every challenge created, so a late answer for an older one is dropped.
    quint64 m_challengeGeneration = 0;
    std::unique_ptr<QTimer> m_pollTimer;
    QTimer m_expiryTicker;
    bool m_starting = true;
    bool m_openingTelegram = false;
    bool m_freeProxyBusy = false;
    bool m_polling = false;
    bool m_finishing = false;
    bool m_closedWithResult = false;
    LiveText m_errorText;
    LiveText m_infoText;
    bool m_attached = false;
    bool m_disposed = false;
};

// Pushes the sheet, starts its first challenge and awaits its result; false
// when it was closed without one (or could not be shown).
QCoro::Task<bool> showTelegramSignInSheet(TelegramSheetServices services, TelegramSheetOptions options);

} // namespace tavin
