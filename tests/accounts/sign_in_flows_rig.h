/*
 * Runs the Telegram sign-in sheet from its opening to its result without a real Telegram or user
 * interface. SheetRig prepares the server's answers and the held route in its constructor; open()
 * then copies the rig's settings into the sheet's services and starts it, so settings must be
 * changed before that call. The result stays empty until the sheet ends. The builders above the
 * rig make server answers for the challenge calls and for a sign-in refused over the device limit,
 * with expiry times relative to the harness's fixed now.
 */
#pragma once

// The Telegram sheet over a real session controller and the TLS test
// server, its route held open by a scripted host; answers of the challenge
// calls.

#include "accounts/session_harness.h"
#include "common/scripted_ui_host.h"

#include "accounts/telegram/telegram_sheet_state.h"

#include <QStringList>

#include <functional>

namespace tavin::test {

using namespace std::chrono_literals;

// Parentheses matter: they give 64 times 'a', while braces would give a string of two characters.
// All are hexadecimal digits, as a login payload needs.
inline const std::string kPayload(64, 'a');

inline usermanager::CreateTelegramAuthChallengeResponse created(const std::string &id)
{
    usermanager::CreateTelegramAuthChallengeResponse answer;
    answer.set_success(true);
    answer.set_challenge_id(id);
    // Derived from the id, so each challenge has a secret of its own: "c-1" gets "secret-c-1".
    answer.set_challenge_secret("secret-" + id);
    answer.set_status(usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING);
    answer.set_expires_at_unix(kNowSeconds + 245);
    answer.set_bot_username("TavinTestBot");
    answer.set_bot_message("/login " + kPayload);
    return answer;
}

// Takes a plain int, so that a test can also pass a status outside the enum.
inline usermanager::GetTelegramAuthChallengeResponse polled(const std::string &id, int status)
{
    usermanager::GetTelegramAuthChallengeResponse answer;
    answer.set_success(true);
    answer.set_challenge_id(id);
    answer.set_expires_at_unix(kNowSeconds + 200);
    std::string wire = answer.SerializeAsString();
    // Written by hand, so numbers this client does not know reach it too.
    wire += char(0x20);
    // A single byte holds the value, so the status must stay below 128; from there on a varint
    // needs a second byte.
    wire += char(status);
    answer.ParseFromString(wire);
    // Set after parsing, because ParseFromString clears the message first.
    if (status == usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_CONFIRMED)
        answer.set_telegram_username("neo");
    return answer;
}

// A sign-in refused over the device limit of 2: the account's two other
// devices ("Work laptop", "Kitchen tablet") and this one.
inline usermanager::AuthenticateResponse twoDevicesOverTheLimit()
{
    usermanager::AuthenticateResponse refused;
    refused.set_error_code("device_limit_exceeded");
    refused.set_device_limit_ticket("ticket-1");
    auto *limit = refused.mutable_device_limit_state();
    limit->set_effective_limit(2);
    for (const char *name : {"Work laptop", "Kitchen tablet"}) {
        auto *device = limit->add_devices();
        device->set_device_id(std::string("d-") + name);
        device->set_device_name(name);
        device->set_platform("linux");
    }
    // This device has no id or name, only the current flag. With it the list holds three devices
    // against a limit of 2.
    limit->add_devices()->set_current(true);
    return refused;
}

// The services and options are taken by value, so they live in the coroutine for as long as the
// sheet is open. The target of out must outlive it too.
inline QCoro::Task<> runSheet(std::optional<bool> *out, TelegramSheetServices services, TelegramSheetOptions options)
{
    *out = co_await showTelegramSignInSheet(std::move(services), std::move(options));
}

// The running sheet holds pointers into the rig, so a test closes the route and waits for the
// result before the rig goes away.
struct SheetRig {
    SheetRig()
    {
        h.server.setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
        h.server.setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
        ui.hold(accounts_routes::telegramSignIn);
    }

    void open(TelegramSheetOptions options = {})
    {
        TelegramSheetServices services;
        services.session = &h.controller;
        services.ui = &ui;
        services.clock = &h.clock;
        services.pollPeriod = pollPeriod;
        if (scriptedLinks) {
            // Each link is recorded, and those before number openSucceedsAt are refused. With 3,
            // the first two links fail and the third opens; with the default 1 the first one does.
            services.openUrl = [this](QUrl link) -> QCoro::Task<bool> {
                opened << link.toString(QUrl::FullyEncoded);
                co_return opened.size() >= openSucceedsAt;
            };
            services.resolveFreeProxy = [](QUrl) -> QCoro::Task<QUrl> {
                co_return QUrl(QStringLiteral("tg://proxy?server=1.2.3.4&port=443&secret=ee"));
            };
        }
        // A resolver set by the test wins over the scripted one. With neither, the default of the
        // services stays.
        services.resolveFreeProxy = resolveFreeProxy ? resolveFreeProxy : services.resolveFreeProxy;
        // The returned task is dropped: the coroutine has already started and goes on in the event
        // loop.
        runSheet(&result, services, std::move(options));
    }

    // Needs a route that has been opened, since at(0) on an empty list is an error. It reads the
    // first one, so one rig serves one sheet.
    TelegramSignInSheetState *sheet() const
    {
        return qobject_cast<TelegramSignInSheetState *>(ui.opened.at(0).properties.value("sheet").value<QObject *>());
    }
    size_t polls() const { return h.calls(paths::getChallenge); }

    SessionHarness h{signedOutStore()};
    ScriptedUiHost ui;
    std::optional<bool> result;
    QStringList opened;
    qsizetype openSucceedsAt = 1;
    std::chrono::milliseconds pollPeriod = 40ms;
    // Off: links go to the desktop's handlers.
    bool scriptedLinks = true;
    std::function<QCoro::Task<QUrl>(QUrl)> resolveFreeProxy;
};

} // namespace tavin::test
