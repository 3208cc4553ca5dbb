"""The scenarios of scripts/orca-transcript: a blind user's sessions with the
application, each a small list of steps (scripts/lib/orca_steps.py) over the
test backend's answers (tavin_test_backend_server's script: method path to a
list of answers served in order, the last one kept).

Steps find controls by what Orca says of them (Tab until it names one), in
the language of the run, from the application's own text rows.
"""
from orca_steps import Key, Scenario, Section, Start, T, TabTo, Type, Wait

UM = "/usermanager.UserManager/"

# Orca's role names, after a control's name.
TEXT = "text"
PASSWORD_TEXT = "password text"
BUTTON = "push button"
# Texts the steps look for.
EMAIL_FIELD = T("sign_in_texts.h:emailField")
GET_CODE = T("sign_in_texts.h:getCode")
CODE_FIELD = T("sign_in_texts.h:emailCodeField")
SIGN_IN = T("sign_in_texts.h:signIn")
CODE_SENT = T("sign_in_texts.h:codeSentToEmail")
# A refused code or login ends the submit without a session: the form says only this.
SUBMIT_FAILED = T("sign_in_texts.h:actionFailed")
SETTINGS = T("shared_texts.h:settings")
CREATE_ACCOUNT = T("sign_in_texts.h:createAccount")
CHIP_PASSWORD = T("sign_in_texts.h:chipPassword")
CHIP_KEY = T("sign_in_texts.h:chipKey")
LOGIN_FIELD = T("sign_in_texts.h:usernameOrEmailField")
USERNAME_FIELD = T("sign_in_texts.h:usernameField")
PASSWORD_FIELD = T("sign_in_texts.h:passwordField")
CONFIRM_PASSWORD_FIELD = T("sign_in_texts.h:confirmPasswordField")
PASSWORDS_DIFFER = T("sign_in_texts.h:passwordsDoNotMatch")
TELEGRAM = T("sign_in_texts.h:telegramSignIn")
TELEGRAM_CHECK = T("telegram_texts.h:tgCheckStatus")
TELEGRAM_NEW_REQUEST = T("telegram_texts.h:tgNewRequest")
CANCEL = T("shared_texts.h:cancel")
DEVICE_LIMIT_TITLE = T("device_limit_texts.h:dlTitle")
DEVICE_LIMIT_CONFIRM = T("device_limit_texts.h:dlConfirm")
SEND_REPORT = T("frame_texts.h:sendReportButton")
REPORT_SENT = T(english="Report sent to support")
OPEN_CHAT = T("support_texts.h:openInAppChat")
CHAT_MESSAGE_FIELD = T("support_texts.h:messageHint")
CHAT_SEND = T("support_texts.h:send")
# The language button says the current language's name (the run's).
LANGUAGE_NAME = T(en="English", ru="Русский", zh="中文", ar="العربية")
SAVED_KEY = T("recovery_texts.h:rpSavedCheckbox")
GERMANY = T("home_layout_texts.h:germany")
FRANCE = T("home_layout_texts.h:france")
NOT_CONNECTABLE = T("home_layout_texts.h:notConnectable")
OPEN_DIRECTLY = T("routing_texts.h:openDirectly")
VPN_BY_APP = T("routing_texts.h:vpnByApp")
PER_APP_ROUTING = T("routing_texts.h:perAppRouting")
CHOOSE_APPS = T("routing_texts.h:chooseApps")
SEARCH_APPS = T("routing_texts.h:searchApps")
APPLY = T("shared_texts.h:apply")


def word_cell(n):
    """The name of the recovery phrase's n-th word field."""
    return T("recovery_texts.h:rpWordCell", arg=n)
# What support answers every chat message.
CHAT_REPLY = T(en="Hello! We are looking into it.", ru="Здравствуйте! Мы разбираемся.",
               zh="您好！我们正在处理。", ar="مرحبا! نحن نتحقق من الأمر.")

ROUTES = [
    {"routeId": "route-de", "countryCode": "de", "city": "Berlin", "connectable": True},
    {"routeId": "route-fr", "countryCode": "fr", "city": "Paris", "connectable": True},
    {"routeId": "route-gb", "countryCode": "gb", "city": "London", "connectable": True},
]
PROFILE = {
    "success": True,
    "userId": "user-1",
    "email": "neo@example.org",
    "subscriptionActive": True,
    "subscriptionId": "sub-month",
    "maxDevices": 3,
}



def catalogue(routes):
    """The answers that list the locations: the app snapshot's and the server list's."""
    return {
        "/XrayManager/GetClientAppSnapshot": [
            {
                "response": {
                    "success": True,
                    "profile": PROFILE,
                    "routes": [
                        {"route": {"routeId": r["routeId"], "countryCode": r["countryCode"], "city": r["city"]},
                         "connectable": r["connectable"]}
                        for r in routes
                    ],
                }
            }
        ],
        "/XrayServer/GetServersList": [{"response": {"routes": routes}}],
    }


# What every run's backend answers: a supported version, a signed-in
# profile with an active subscription, three locations.
BASE_ANSWERS = {
    UM + "GetClientVersionPolicy": [
        {"response": {"success": True, "decision": "CLIENT_VERSION_POLICY_DECISION_SUPPORTED"}}
    ],
    **catalogue(ROUTES),
    UM + "GetMe": [{"response": PROFILE}],
    UM + "GetSelfInfo": [{"response": {"success": True, "subscriptionActive": True, "subscriptionId": "sub-month"}}],
    # One share link for every location, at the backend's own endpoint: the
    # health probe finds it open.
    "/XrayManager/GenerateRouteConnectionConfig": [
        {
            "response": {
                "success": True,
                "proxyUri": "vless://5ec7e7aa-1111-4222-8333-444455556666@127.0.0.1:8443"
                "?security=reality&sni=s.example&pbk=key&sid=ab",
            }
        }
    ],
}

SIGNED_IN = {
    "response": {
        "success": True,
        "accessToken": "access-1",
        "refreshToken": "refresh-1",
        "userId": "user-1",
        "accessExpiresAtUnix": "4102444800",
        "refreshExpiresAtUnix": "4102444800",
    }
}
CODE_SENT_ANSWER = {"response": {"success": True}}
# A transport failure: the request did not get through.
CODE_REQUEST_FAILED = {"status": 14, "message": "connection refused"}
CODE_REFUSED = {"response": {"success": False, "errorCode": "email_code_invalid", "message": "invalid confirmation code"}}
# Login and password, or a recovery phrase, the backend does not know.
CREDENTIALS_REFUSED = {"response": {"success": False, "errorCode": "invalid_credentials", "message": "credentials are invalid"}}
# The sign-in request did not get through.
REQUEST_FAILED = {"status": 14, "message": "connection refused"}
DEVICE_LIMIT = {
    "response": {
        "success": False,
        "errorCode": "device_limit_exceeded",
        "message": "device limit exceeded",
        "deviceLimitTicket": "ticket-1",
        "deviceLimitState": {
            "includedLimit": 2,
            "effectiveLimit": 2,
            "activeDeviceCount": 2,
            "devices": [
                {"deviceId": "d-laptop", "deviceName": "Work laptop", "platform": "windows",
                 "lastSeenAtUnix": "1797292800"},
                {"deviceId": "d-phone", "deviceName": "Pixel 8", "platform": "android",
                 "lastSeenAtUnix": "1797379200"},
            ],
        },
    }
}
TELEGRAM_CHALLENGE = {
    "response": {
        "success": True,
        "challengeId": "challenge-1",
        "challengeSecret": "secret-1",
        "status": "TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING",
        "expiresAtUnix": "4102444800",
        "botUsername": "TavinVpnBot",
        "botDeepLinkUrl": "https://t.me/TavinVpnBot?start=challenge-1",
        "botMessage": "/start challenge-1",
    }
}
TELEGRAM_PENDING = {
    "response": {"success": True, "challengeId": "challenge-1", "status": "TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING",
                 "expiresAtUnix": "4102444800"}
}
RECOVERY_PHRASE = "act add age aim air all any arm art ask bag bar"


# A catalogue of many installed apps: the scenario's own desktop entries in the
# harness's ~/.local/share/applications, beside what the machine has installed.
MANY_APPS = 45


def install_sample_apps(home):
    folder = home / ".local/share/applications"
    folder.mkdir(parents=True, exist_ok=True)
    for n in range(1, MANY_APPS + 1):
        (folder / f"sample-app-{n:02}.desktop").write_text(
            "[Desktop Entry]\nType=Application\n"
            f"Name=Sample App {n:02}\nExec=sample-app-{n:02} %U\nIcon=sample-app-{n:02}\n"
        )


def answers(**by_method):
    """BASE_ANSWERS with these methods' answers (UserManager method names)."""
    out = dict(BASE_ANSWERS)
    for method, listed in by_method.items():
        out[method if method.startswith("/") else UM + method] = listed
    return out


# A sign-in by e-mail code that goes through at once (sign_in_by_email).
SIGNED_IN_BY_EMAIL = answers(RequestEmailCode=[CODE_SENT_ANSWER], Authenticate=[SIGNED_IN])


def sign_in_by_email(code="123456"):
    """The steps of a sign-in by e-mail code that goes through at once (the
    backend sends the code and takes it)."""
    return [
        Section("Sign-in by e-mail code"),
        Start(),
        TabTo(EMAIL_FIELD, role=TEXT),
        Type("neo@example.org"),
        TabTo(GET_CODE),
        Key("Return", expect=CODE_SENT),
        TabTo(CODE_FIELD, role=TEXT),
        Type(code),
        TabTo(SIGN_IN, role=BUTTON),
        Key("Return", wait=SETTINGS, limit=15, note="signs in: the home screen opens"),
    ]


SCENARIOS = [
    Scenario(
        "email-code",
        "Sign-in by e-mail code: a failed code request, a refused code, then success and the home screen",
        about="The backend fails the first code request (UNAVAILABLE), sends the code the second time, "
        "refuses the first code (email_code_invalid) and takes the second.",
        answers=answers(
            RequestEmailCode=[CODE_REQUEST_FAILED, CODE_SENT_ANSWER],
            Authenticate=[CODE_REFUSED, SIGNED_IN],
        ),
        steps=[
            Start(),
            Section("The e-mail field"),
            TabTo(EMAIL_FIELD, role=TEXT),
            Type("neo@example.org"),
            Section("Get code: the request fails"),
            TabTo(GET_CODE),
            Key("Return", wait=T("sign_in_texts.h:couldNotSendCode")),
            Key("Tab", note="where the focus is after the failed request"),
            Section("Get code again: the code is sent"),
            TabTo(GET_CODE, back=True),
            Key("Return", wait=CODE_SENT),
            Section("A wrong code: refused"),
            TabTo(CODE_FIELD, role=TEXT),
            Type("000000"),
            TabTo(SIGN_IN, role=BUTTON),
            Key("Return", wait=SUBMIT_FAILED, least=5),
            Key("Tab", note="where the focus is after the refusal"),
            Section("The right code: signed in"),
            TabTo(CODE_FIELD, role=TEXT, back=True),
            Key("ctrl+a"),
            Type("123456"),
            TabTo(SIGN_IN, role=BUTTON),
            Key("Return", wait=SETTINGS, limit=15, note="signs in: the home screen opens"),
            Section("Home"),
            Key("Tab"),
            Key("Tab"),
            Key("Tab"),
            Key("Tab"),
        ],
    ),
    Scenario(
        "filled-fields",
        "Filled fields focused again: the e-mail read whole, a password only as its mask",
        about="The e-mail typed, the focus moved on and back to it; then the login and password method: a "
        "password typed, the focus moved on and back to it.",
        answers=answers(),
        steps=[
            Start(),
            Section("The e-mail field"),
            TabTo(EMAIL_FIELD, role=TEXT),
            Type("new.user@example.org"),
            Key("Tab", note="away from the field"),
            TabTo(EMAIL_FIELD, role=TEXT, back=True),
            Section("The password field"),
            TabTo(CHIP_PASSWORD),
            Key("space", note="chooses the method"),
            TabTo(PASSWORD_FIELD, role=PASSWORD_TEXT),
            Type("pass-word-1", label="a password"),
            Key("Tab", note="away from the field"),
            TabTo(PASSWORD_FIELD, role=PASSWORD_TEXT, back=True),
        ],
    ),
    Scenario(
        "settings-language",
        "Settings opened from home, and the language menu",
        about="Signed in by e-mail code first; then the home's Settings button, the settings screen, "
        "its language button and menu (arrows through it, Escape closes it), Escape back home.",
        answers=SIGNED_IN_BY_EMAIL,
        steps=sign_in_by_email()
        + [
            Section("Settings"),
            TabTo(SETTINGS),
            Key("Return", note="opens the settings screen"),
            TabTo(LANGUAGE_NAME),
            Section("The language menu"),
            Key("Return", note="opens the language menu"),
            Key("Down"),
            Key("Down"),
            Key("Down"),
            Key("Up"),
            Key("Escape", note="closes the menu"),
            Key("Tab"),
            Section("Back home"),
            Key("Escape"),
        ],
    ),
    Scenario(
        "sign-in-language",
        "The sign-in screen's language menu",
        about="The sign-in screen's Language button: its menu opened, the arrows through it, Escape closes it.",
        steps=[
            Start(),
            TabTo(T("shared_texts.h:language")),
            Key("Return", note="opens the language menu"),
            Key("Down"),
            Key("Down"),
            Key("Up"),
            Key("Escape", note="closes the menu"),
            Key("Tab"),
        ],
        answers=answers(),
    ),
    Scenario(
        "password",
        "Sign-in by login and password: a failed request, refused credentials, then the device-limit dialog",
        about="The first sign-in request fails (UNAVAILABLE), the second is refused (invalid_credentials), the "
        "third reaches the device limit (two devices): the dialog is walked through and cancelled, then a device "
        "is removed and the sign-in goes on to home.",
        answers=answers(
            Authenticate=[REQUEST_FAILED, CREDENTIALS_REFUSED, DEVICE_LIMIT, DEVICE_LIMIT],
            ResolveDeviceLimit=[SIGNED_IN],
        ),
        steps=[
            Start(),
            Section("The method: login and password"),
            TabTo(CHIP_PASSWORD),
            Key("space", note="chooses the method"),
            TabTo(LOGIN_FIELD, role=TEXT),
            Type("neo"),
            TabTo(PASSWORD_FIELD, role=PASSWORD_TEXT),
            Type("pass-word-1", label="a password"),
            Section("Sign in: the request fails"),
            TabTo(SIGN_IN, role=BUTTON),
            Key("Return", limit=10, note="the request does not get through"),
            Key("Tab", note="where the focus is after the failure"),
            Section("Sign in again: refused"),
            TabTo(SIGN_IN, role=BUTTON),
            Key("Return", wait=SUBMIT_FAILED, least=5),
            Key("Tab", note="where the focus is after the refusal"),
            Section("Sign in again: the device limit"),
            TabTo(SIGN_IN, role=BUTTON),
            Key("Return", wait=DEVICE_LIMIT_TITLE, note="opens the device-limit dialog"),
            Key("Tab"),
            Key("Tab"),
            Key("Tab"),
            Key("Tab"),
            Key("Escape", note="the dialog is held: Escape leaves it open"),
            TabTo(CANCEL, role=BUTTON),
            Key("Return", least=5, note="cancels the dialog"),
            Key("Tab", note="where the focus is after the cancel"),
            Section("The device limit again: a device removed"),
            TabTo(SIGN_IN, role=BUTTON),
            Key("Return", wait=DEVICE_LIMIT_TITLE),
            TabTo("Work laptop"),
            Key("space", note="chooses the device to remove"),
            TabTo(DEVICE_LIMIT_CONFIRM),
            Key("Return", wait=SETTINGS, limit=15, note="removes it and signs in: the home screen opens"),
            Key("Tab"),
        ],
    ),
    Scenario(
        "recovery",
        "Sign-in by recovery phrase: a failed request, a refused phrase, then success",
        about="Twelve words typed into the word cells (a space moves to the next cell). The first request fails "
        "(UNAVAILABLE), the second is refused (invalid_credentials), the third signs in.",
        answers=answers(Authenticate=[REQUEST_FAILED, CREDENTIALS_REFUSED, SIGNED_IN]),
        steps=[
            Start(),
            Section("The method: recovery phrase"),
            TabTo(CHIP_KEY),
            Key("space", note="chooses the method"),
            TabTo(word_cell(1)),
            Type(RECOVERY_PHRASE),
            Section("Sign in: the request fails"),
            TabTo(SIGN_IN, role=BUTTON),
            Key("Return", limit=10),
            Key("Tab", note="where the focus is after the failure"),
            Section("Sign in again: refused"),
            TabTo(SIGN_IN, role=BUTTON),
            Key("Return", wait=SUBMIT_FAILED, least=5),
            Key("Tab", note="where the focus is after the refusal"),
            Section("Sign in again: signed in"),
            TabTo(SIGN_IN, role=BUTTON),
            Key("Return", wait=SETTINGS, limit=15, note="the home screen opens"),
            Key("Tab"),
        ],
    ),
    Scenario(
        "telegram",
        "The Telegram page: a failed request, a new one, its status checked, closed",
        about="The first challenge request fails (UNAVAILABLE): the page opens with its error; New request makes "
        "the challenge; the status stays pending (the page polls it; Check status asks at once); Escape closes "
        "the page.",
        answers=answers(
            CreateTelegramAuthChallenge=[REQUEST_FAILED, TELEGRAM_CHALLENGE],
            GetTelegramAuthChallenge=[TELEGRAM_PENDING],
            CancelTelegramAuthChallenge=[{"response": {"success": True}}],
        ),
        steps=[
            Start(),
            Section("Sign in with Telegram: the request fails"),
            TabTo(TELEGRAM),
            Key("Return", least=5, note="the challenge request fails: the page says so"),
            Key("Tab", note="where the focus is after the failure"),
            Section("A new request: the challenge is made"),
            TabTo(TELEGRAM_NEW_REQUEST),
            Key("Return", limit=10, note="the challenge is made"),
            Key("Tab"),
            Key("Tab"),
            TabTo(TELEGRAM_CHECK),
            Key("Return", least=3, note="the status: pending"),
            Section("Closed"),
            Key("Escape", least=5, note="closes the page"),
            Key("Tab", note="where the focus is after the page closed"),
        ],
    ),
    Scenario(
        "register",
        "Registration with login and password: passwords that differ, then an account created",
        about="Create account, the login-and-password method, two different passwords (the form refuses them), "
        "then the same password twice: the backend creates the account and the home screen opens.",
        answers=answers(Authenticate=[SIGNED_IN]),
        steps=[
            Start(),
            Section("Create account, login and password"),
            TabTo(CREATE_ACCOUNT),
            Key("space", note="the registration flow"),
            TabTo(CHIP_PASSWORD),
            Key("space", note="chooses the method"),
            TabTo(USERNAME_FIELD, role=TEXT),
            Type("neo"),
            TabTo(PASSWORD_FIELD, role=PASSWORD_TEXT),
            Type("pass-word-1", label="a password"),
            TabTo(CONFIRM_PASSWORD_FIELD, role=PASSWORD_TEXT),
            Type("pass-word-2", label="another password"),
            Section("Create account: the passwords differ"),
            TabTo(CREATE_ACCOUNT, role=BUTTON),
            Key("Return", wait=PASSWORDS_DIFFER, least=6),
            Key("Tab", note="where the focus is after the refusal"),
            Section("The same password twice: created"),
            TabTo(CONFIRM_PASSWORD_FIELD, role=PASSWORD_TEXT, back=True),
            Key("ctrl+a"),
            Type("pass-word-1", label="the first password again"),
            TabTo(CREATE_ACCOUNT, role=BUTTON),
            Key("Return", wait=SETTINGS, limit=15, note="the account is created: the home screen opens"),
            Key("Tab"),
        ],
    ),
    Scenario(
        "diagnostics",
        "The diagnostics overlay: a report sent from settings, then one cancelled with Escape",
        about="Signed in by e-mail code first. Send report to support opens the overlay: the probes run and the "
        "upload is answered after 6 s; the second time Escape cancels it.",
        answers=answers(
            RequestEmailCode=[CODE_SENT_ANSWER],
            Authenticate=[SIGNED_IN],
            GetDiagnosticProbeManifest=[{"response": {"success": True}}],
            UploadDiagnosticReport=[{"response": {"success": True, "diagnosticId": "diag-1", "retentionHours": 72},
                                     "delayMs": 6000}],
        ),
        steps=sign_in_by_email()
        + [
            Section("Settings"),
            TabTo(SETTINGS),
            Key("Return", note="opens the settings screen"),
            TabTo(SEND_REPORT),
            Section("The overlay: sent"),
            Key("Return", note="opens the overlay; the upload is answered after 6 s"),
            Key("Tab"),
            Key("Tab"),
            Wait(REPORT_SENT, limit=15),
            Section("The overlay: cancelled"),
            TabTo(SEND_REPORT),
            Key("Return", limit=3, note="opens the overlay again"),
            Key("Escape", least=3, note="cancels"),
            Key("Tab", note="where the focus is after the cancel"),
        ],
    ),
    Scenario(
        "chat",
        "The support chat: opened from settings, a message typed and sent, support's answer",
        about="Signed in by e-mail code first. The chat's peer answers the join with an empty history, "
        "acknowledges the message and has support answer it 1.5 s later.",
        answers=SIGNED_IN_BY_EMAIL,
        steps=sign_in_by_email()
        + [
            Section("Settings, the chat"),
            TabTo(SETTINGS),
            Key("Return", note="opens the settings screen"),
            TabTo(OPEN_CHAT),
            Key("Return", limit=10, note="opens the chat"),
            Section("Type and send"),
            TabTo(CHAT_MESSAGE_FIELD),
            Type(T(en="My connection drops", ru="Пропадает связь", zh="连接断开", ar="ينقطع الاتصال")),
            TabTo(CHAT_SEND),
            Key("Return", least=5, note="sends; support answers 1.5 s later"),
            Key("Tab", note="where the focus is after Send"),
            Key("shift+Tab"),
            Section("Back"),
            Key("Escape"),
        ],
    ),
    Scenario(
        "register-key",
        "Registration with a backup key: the first words read, then an account created",
        about="Create account, the backup-key method: the twelve words the application made are read in their "
        "fields (Tab to them), the saved-key box is ticked and the account is created.",
        answers=answers(Authenticate=[SIGNED_IN]),
        steps=[
            Start(),
            Section("Create account, backup key"),
            TabTo(CREATE_ACCOUNT),
            Key("space", note="the registration flow"),
            TabTo(CHIP_KEY),
            Key("space", note="chooses the method: the words are made"),
            Section("The first words"),
            TabTo(word_cell(1)),
            Key("Tab", note="the second word"),
            Key("Tab", note="the third word"),
            Key("shift+Tab", note="back to the second"),
            Section("Saved, created"),
            TabTo(SAVED_KEY),
            Key("space", note="ticks the box"),
            TabTo(CREATE_ACCOUNT, role=BUTTON),
            Key("Return", wait=SETTINGS, limit=15, note="the account is created: the home screen opens"),
            Key("Tab"),
        ],
    ),
    Scenario(
        "routing-headers",
        "The routing cards on home: each header expanded and collapsed",
        about="Signed in by e-mail code first; Space on the Open directly and VPN by app card headers twice each.",
        answers=SIGNED_IN_BY_EMAIL,
        steps=sign_in_by_email()
        + [
            Section("Open directly"),
            TabTo(OPEN_DIRECTLY),
            Key("space", note="expands the card"),
            Key("space", note="collapses it"),
            Section("VPN by app"),
            TabTo(VPN_BY_APP),
            Key("space", note="expands the card"),
            Key("Tab", note="the first control inside"),
            Key("shift+Tab"),
            Key("space", note="collapses it"),
            Key("Tab", note="past the collapsed card"),
        ],
    ),
    Scenario(
        "location-not-connectable",
        "The location picker with a location that is not connectable",
        about="Signed in by e-mail code first. The backend marks France not connectable; the picker is opened "
        "from the location card, the arrows go through its rows, France is chosen and the picker closed.",
        answers=dict(
            SIGNED_IN_BY_EMAIL,
            **catalogue([dict(r, connectable=r["countryCode"] != "fr") for r in ROUTES]),
        ),
        steps=sign_in_by_email()
        + [
            Section("The picker"),
            TabTo(GERMANY),
            Key("Return", note="opens the picker"),
            Key("Down"),
            Key("Down"),
            Key("Up"),
            TabTo(FRANCE),
            Section("The location that is not connectable"),
            Key("space", least=3, note="chooses France"),
            Key("Tab"),
            Key("Escape", least=3, note="closes the picker"),
            Key("Tab", note="where the focus is after the picker"),
        ],
    ),
    Scenario(
        "settings-three-times",
        "Settings opened three times from home",
        about="Signed in by e-mail code first; Settings opened, Escape back home, three times over: each time "
        "heard the same.",
        answers=SIGNED_IN_BY_EMAIL,
        steps=sign_in_by_email()
        + [
            step
            for n in (1, 2, 3)
            for step in [
                Section(f"Settings, time {n}"),
                TabTo(SETTINGS),
                Key("Return", note="opens the settings screen"),
                Key("Tab"),
                Key("Escape", note="back home"),
            ]
        ],
    ),
    Scenario(
        "app-selection",
        "App selection with many apps installed",
        about=f"Signed in by e-mail code first; {MANY_APPS} sample apps installed in the home folder beside the "
        "machine's own. Per-app routing is switched on, Choose apps opens the selection: its search, rows, "
        "a row ticked, Apply.",
        answers=SIGNED_IN_BY_EMAIL,
        prepare=install_sample_apps,
        steps=sign_in_by_email()
        + [
            Section("Per-app routing on"),
            TabTo(VPN_BY_APP),
            Key("space", note="expands the card"),
            TabTo(PER_APP_ROUTING),
            Key("space", note="switches per-app routing on"),
            TabTo(CHOOSE_APPS),
            Section("The selection"),
            Key("Return", limit=15, note="opens the app selection"),
            TabTo(SEARCH_APPS),
            Type("Sample App 1"),
            Key("Tab", note="the first row found"),
            Key("space", note="ticks it"),
            Key("Tab"),
            Key("Tab"),
            Section("All apps"),
            TabTo(SEARCH_APPS, back=True),
            Key("ctrl+a"),
            Key("BackSpace", note="the search cleared: every app"),
            Key("Tab"),
            Key("Tab"),
            Key("Tab"),
            TabTo(APPLY),
            Key("Return", least=3, note="applies the selection"),
            Key("Tab", note="where the focus is after the selection"),
        ],
    ),
]
