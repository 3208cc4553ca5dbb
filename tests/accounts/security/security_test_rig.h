/*
 * Wires a real security controller and its section state to a test session, a hand-stepped
 * monotonic clock and a scripted UI host, so that tests can follow an action from the section to
 * the server call. The two templates decode a recorded request and build a success or failure
 * reply for the server's queue. The rig owns all of these parts and hands out raw pointers to its
 * own members, so a section it makes must be destroyed before the rig.
 */
#pragma once

// The account security controller, its section and the re-authentication
// sheet over a session against the TLS test server, a stepping monotonic
// clock and a scripted UI host.

#include "accounts/session_harness.h"
#include "common/scripted_ui_host.h"
#include "common/stepping_monotonic_clock.h"

#include "accounts/security/account_security_controller.h"
#include "accounts/security/account_security_section_state.h"

#include <chrono>

namespace tavin::test {

namespace paths {
inline const std::string setLoginPassword = "/usermanager.UserManager/SetAccountLoginPassword";
inline const std::string requestEmailLinkCode = "/usermanager.UserManager/RequestAccountEmailLinkCode";
inline const std::string confirmEmailLink = "/usermanager.UserManager/ConfirmAccountEmailLink";
inline const std::string linkTelegram = "/usermanager.UserManager/LinkTelegramAccount";
} // namespace paths

template <typename Request>
Request requestOf(const RecordedCall &call)
{
    Request request;
    request.ParseFromString(call.requestBytes);
    return request;
}

template <typename Response>
Response answered(bool success, const std::string &message = "", const std::string &code = "")
{
    Response response;
    response.set_success(success);
    if (!message.empty())
        response.set_message(message);
    if (!code.empty())
        response.set_error_code(code);
    return response;
}

struct SecurityRig {
    explicit SecurityRig(AccountSecurityState initial = {})
        : controller(std::move(initial), AccountSecurityServices{&h.api, &monotonic, &h.clock})
    {
    }

    void confirmNow() { controller.markConfirmedNow(); }

    // A section shown over the scripted host; re-authentication answered by `reauthAnswer`.
    std::unique_ptr<AccountSecuritySectionState> section(std::function<bool()> reauthAnswer = [] { return false; })
    {
        AccountSecuritySectionServices services{&controller, &h.controller, &ui, [this]() -> QCoro::Task<> {
                                                    ++hostRefreshes;
                                                    co_return;
                                                }};
        // Replaces the real dialog: the account state passed in is ignored, the call is counted,
        // and the default answer of false acts as a refused confirmation.
        services.showReauth = [this, reauthAnswer](AccountSecurityState) -> QCoro::Task<bool> {
            ++reauthShown;
            co_return reauthAnswer();
        };
        auto state = std::make_unique<AccountSecuritySectionState>(std::move(services));
        state->attach(RouteHandle(99, SharedResult<RouteResult>::create()));
        return state;
    }

    QStringList snackTexts() const
    {
        QStringList texts;
        for (const auto &snack : ui.snacks)
            texts << snack.text;
        return texts;
    }

    SessionHarness h;
    SteppingMonotonicClock monotonic{std::chrono::milliseconds(5'000'000)};
    ScriptedUiHost ui;
    // Declared after the session and the clock because its constructor receives pointers to both:
    // members are built in this order and destroyed in reverse.
    AccountSecurityController controller;
    int hostRefreshes = 0;
    int reauthShown = 0;
};

} // namespace tavin::test
