// The settings screen's support section over the local TLS backend: the info
// in the screen's language with the built-in contacts on failure, reloads on a
// language change, one Telegram link request at a time, and the clipboard
// when nothing opens a link.
#include "common/session_test_support.h"
#include "common/scripted_ui_host.h"
#include "common/settings_screen_fixtures.h"

#include "frame/settings_screen_state.h"
#include "settings/appearance_settings.h"
#include "support/contacts/support_section_state.h"

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

const std::string kSupportInfo = "/usermanager.UserManager/GetSupportInfo";
const std::string kTelegramLink = "/usermanager.UserManager/CreateSupportTelegramLink";

usermanager::GetSupportInfoResponse infoWithBot()
{
    usermanager::GetSupportInfoResponse response;
    response.set_success(true);
    response.set_title("Help desk");
    response.add_quick_actions("  ");
    auto *bot = response.add_links();
    bot->set_kind("Telegram_Support_Bot");
    bot->set_label("Bot");
    bot->set_value("");
    bot->set_url("https://t.me/HelpBot");
    return response;
}

struct Section {
    TestBackendServer server;
    BackendApi api{server.endpoint(), signedInStore()};
    BackendSupportRepository repository{&api};
    ScriptedUiHost ui;
    MemorySettingsStores stores;
    QStringList copied;
    QStringList opened;
    bool opens = false;
    // The screen whose language the section follows, as SettingsScreen.qml binds them.
    std::unique_ptr<SettingsScreenState> settings;
    std::unique_ptr<SupportSectionState> state;

    // The chosen language is the section's own; nothing is published.
    Section() { stores.language = MemorySettingsStores::Language::keptChoice; }

    void make()
    {
        settings = std::make_unique<SettingsScreenState>(settingsServicesOver(&ui, stores));
        SupportSectionServices section;
        section.ui = &ui;
        section.support = &repository;
        section.copyText = [this](QString text) { copied << text; };
        section.openLink = [this](QUrl url) -> QCoro::Task<bool> {
            opened << url.toString();
            co_return opens;
        };
        state = std::make_unique<SupportSectionState>(std::move(section));
        QObject::connect(settings.get(), &SettingsScreenState::languageChanged, state.get(),
                         [this] { state->setLanguageCode(settings->supportLanguageCode()); });
        // Nothing is asked before the screen knows its language, and the info
        // is on its way meanwhile: the panel says loading, not unavailable.
        state->setLanguageCode(settings->supportLanguageCode());
        EXPECT_EQ(callsTo(server, "/usermanager.UserManager/GetSupportInfo"), 0u);
        EXPECT_TRUE(state->loading());
        EXPECT_FALSE(state->info());
        settings->start();
    }
    bool settled()
    {
        return waitUntil([&] { return state->info() && !state->loading(); });
    }
    void reset()
    {
        state.reset();
        settings.reset();
    }
};

} // namespace

TEST(SupportSection, AFailedInfoCallShowsTheBuiltInContactsOfTheLanguage)
{
    AppearanceSettings::instance().publishLocale(AppLanguage::ru);
    Section section;
    section.stores.locale = QStringLiteral("ru");
    section.server.enqueue(kSupportInfo, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    section.make();
    ASSERT_TRUE(section.settled());
    EXPECT_EQ(section.state->info()->title, "Поддержка Тавин VPN");
    EXPECT_EQ(section.state->info()->contacts.size(), 4);
    EXPECT_FALSE(section.state->info()->hasSupportBot());
    EXPECT_EQ(section.state->title(), "Поддержка Тавин VPN");
    EXPECT_TRUE(section.ui.snacks.empty());

    // Only x-locale: no authorization, no client headers.
    const auto calls = callsOf(section.server, kSupportInfo);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].header("x-locale"), "ru");
    EXPECT_FALSE(calls[0].header("authorization"));
    section.reset();
    AppearanceSettings::instance().publishLocale(std::nullopt);
}

TEST(SupportSection, ALanguageChangeReloadsAndTheSameLanguageDoesNot)
{
    AppearanceSettings::instance().publishLocale(AppLanguage::en);
    Section section;
    section.server.setFallback(kSupportInfo, ScriptedAnswer::reply(infoWithBot()));
    section.make();
    ASSERT_TRUE(section.settled());
    EXPECT_EQ(section.state->languageCode(), "en");
    EXPECT_EQ(section.state->title(), "Help desk");

    // English chosen while the system already shows English: no second call.
    runSync(section.settings->changeLanguageTask(QStringLiteral("en")));
    drainEvents();
    EXPECT_EQ(callsTo(section.server, kSupportInfo), 1u);

    runSync(section.settings->changeLanguageTask(QStringLiteral("ru")));
    ASSERT_TRUE(waitUntil([&] { return callsTo(section.server, kSupportInfo) == 2; }));
    EXPECT_EQ(section.state->languageCode(), "ru");
    ASSERT_TRUE(section.settled());
    section.reset();
    AppearanceSettings::instance().publishLocale(std::nullopt);
}

TEST(SupportSection, OneTelegramLinkRequestAtATimeAndCopiesWhatDoesNotOpen)
{
    Section section;
    section.server.setFallback(kSupportInfo, ScriptedAnswer::reply(infoWithBot()));
    auto hold = std::make_shared<Hold>();
    usermanager::CreateSupportTelegramLinkResponse link;
    link.set_success(true);
    link.set_bot_deep_link_url("support.example/no-scheme");
    link.set_bot_username(" @HelpBot ");
    link.set_link_token("tok-1");
    section.server.enqueue(kTelegramLink, ScriptedAnswer::reply(link).heldBy(hold));
    section.make();
    ASSERT_TRUE(section.settled());

    section.state->openSupportTelegram();
    section.state->openSupportTelegram();
    EXPECT_TRUE(section.state->linkBusy());
    ASSERT_TRUE(waitUntil([&] { return callsTo(section.server, kTelegramLink) == 1; }));
    // A press while the link is prepared is ignored.
    section.state->openSupportTelegram();
    EXPECT_TRUE(section.state->linkBusy());
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return !section.state->linkBusy(); }));
    EXPECT_EQ(callsTo(section.server, kTelegramLink), 1u);
    // Built from the bot and the token; nothing opened it, so it is copied.
    EXPECT_EQ(section.opened, QStringList{"https://t.me/HelpBot?start=tok-1"});
    EXPECT_EQ(section.copied, QStringList{"https://t.me/HelpBot?start=tok-1"});
    ASSERT_EQ(section.ui.snacks.size(), 1u);
    EXPECT_EQ(section.ui.snacks[0].text, "Contact copied");

    // A refused link: the unavailable snack, the button usable again.
    usermanager::CreateSupportTelegramLinkResponse refused;
    refused.set_success(false);
    section.server.enqueue(kTelegramLink, ScriptedAnswer::reply(refused));
    runSync(section.state->openSupportTelegramTask());
    EXPECT_EQ(section.ui.snacks.back().text, "Support contacts are temporarily unavailable.");
    EXPECT_FALSE(section.state->linkBusy());
}

TEST(SupportSection, ContactsOpenOrFallBackToTheClipboard)
{
    Section section;
    section.make();
    ASSERT_TRUE(section.settled());
    struct Row {
        SupportContact contact;
        bool opens;
        QStringList opened;
        QStringList copied;
    };
    const std::vector<Row> rows{
        {{"email", "Support", "a@b.c", " mailto:a@b.c "}, true, {"mailto:a@b.c"}, {}},
        {{"email", "Support", "a@b.c", "mailto:a@b.c"}, false, {"mailto:a@b.c"}, {"a@b.c"}},
        // No value: the link is copied.
        {{"telegram", "News", "", "https://t.me/news"}, false, {"https://t.me/news"}, {"https://t.me/news"}},
        {{"other", "Phone", "+1 555", ""}, true, {}, {"+1 555"}},
        {{"other", "Nothing", " ", " "}, true, {}, {}},
    };
    for (const Row &row : rows) {
        section.opened.clear();
        section.copied.clear();
        section.opens = row.opens;
        runSync(section.state->openContactTask(row.contact));
        EXPECT_EQ(section.opened, row.opened) << row.contact.label.toStdString();
        EXPECT_EQ(section.copied, row.copied) << row.contact.label.toStdString();
    }
}

// Without the backend's calls: the built-in contacts, and the bot link fails
// with the unavailable snack, the button usable again.
TEST(SupportSection, WithoutABackendTheBuiltInContactsAndNoBotLink)
{
    ScriptedUiHost ui;
    SupportSectionServices services;
    services.ui = &ui;
    SupportSectionState state(services);
    state.setLanguageCode(QStringLiteral("en-GB"));
    ASSERT_TRUE(waitUntil([&] { return state.info() && !state.loading(); }));
    EXPECT_EQ(state.languageCode(), "en");
    EXPECT_EQ(*state.info(), fallbackSupportInfo(QStringLiteral("en")));
    runSync(state.openSupportTelegramTask());
    EXPECT_EQ(ui.snackTexts(), QStringList{"Support contacts are temporarily unavailable."});
    EXPECT_FALSE(state.linkBusy());
}
