// The support records on tables: the built-in contacts, the Telegram support
// link of an answer, the chat's lenient frame readers, its frames and address.
#include "support/chat/support_chat.h"
#include "support/contacts/support_info.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tavin;

namespace {

// Text that does not parse, or is not an object, comes back as an empty object and not as an
// error. A typo in a frame below would be read as a frame with no keys, so rows that expect the
// result of {} would still pass.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

} // namespace

TEST(SupportInfo, FallbackIsRussianOnlyForRuCodes)
{
    // Letter case, the separator and the region make no difference: "Ru_by" selects Russian just
    // as "ru" does.
    for (const char *code : {"ru", "RU", "ru-RU", "Ru_by"}) {
        const SupportInfo info = fallbackSupportInfo(QString::fromLatin1(code));
        EXPECT_EQ(info.title, QStringLiteral("Поддержка Тавин VPN")) << code;
        EXPECT_EQ(info.contacts.at(0).label, QStringLiteral("Поддержка")) << code;
    }
    // An empty code and the lone "r" must fall through to English too, so the lookup may not
    // assume two letters.
    for (const char *code : {"en", "zh", "ar", "", "r"}) {
        const SupportInfo info = fallbackSupportInfo(QString::fromLatin1(code));
        EXPECT_EQ(info.title, QStringLiteral("Tavin VPN Support")) << code;
    }
    const SupportInfo en = fallbackSupportInfo(QStringLiteral("en"));
    // This must stop the test when it fails, because the checks below index the contacts up to 3.
    ASSERT_EQ(en.contacts.size(), 4);
    QStringList kinds;
    for (const SupportContact &c : en.contacts)
        kinds << c.kind;
    // The order is part of the contract: the checks below find the news channel at 2 and the
    // Telegram name at 3 by position.
    EXPECT_EQ(kinds, (QStringList{"email", "email", "telegram", "telegram"}));
    EXPECT_FALSE(en.hasSupportBot());
    // Only the start of the link is compared, so more parameters may follow the percent-encoded
    // subject.
    EXPECT_TRUE(en.contacts[0].url.startsWith("mailto:" + en.contacts[0].value + "?subject=Tavin%20VPN%20support"));
    // The news channel: no scheme in the value, https in the link.
    EXPECT_FALSE(en.contacts[2].value.contains("://"));
    EXPECT_EQ(en.contacts[2].url, "https://" + en.contacts[2].value);
    EXPECT_TRUE(en.contacts[3].value.startsWith('@'));
    EXPECT_EQ(en.contacts[3].url, "https://t.me/" + en.contacts[3].value.mid(1));
    // The last tip repeats the second e-mail address, so the two have to change together.
    EXPECT_TRUE(en.quickActions.last().startsWith("For cooperation, contact " + en.contacts[1].value));
}

TEST(SupportInfo, TelegramLinkOfAnAnswer)
{
    struct Row {
        const char *deepLink;
        const char *bot;
        const char *token;
        const char *expected; // empty: SupportRequestException
    };
    // The first row also carries a bot and a token, so it passes only if a usable deep link wins
    // over them. The others build the t.me link from the trimmed name and token; a blank token, or
    // a name with nothing left after its at sign, is an error.
    const std::vector<Row> rows{
        {"tg://resolve?domain=SupportBot&start=abc", "x", "y", "tg://resolve?domain=SupportBot&start=abc"},
        // Without a scheme the deep link is not used.
        {"t.me/SupportBot?start=abc", "SupportBot", "tok", "https://t.me/SupportBot?start=tok"},
        {" ", "  @SupportBot ", " tok ", "https://t.me/SupportBot?start=tok"},
        // Only the first at sign goes.
        {"", "@@Bot", "tok", "https://t.me/%40Bot?start=tok"},
        {"", "SupportBot", "  ", ""},
        {"", " @ ", "tok", ""},
    };
    for (const Row &row : rows) {
        usermanager::CreateSupportTelegramLinkResponse response;
        response.set_success(true);
        response.set_bot_deep_link_url(row.deepLink);
        response.set_bot_username(row.bot);
        response.set_link_token(row.token);
        // An empty literal starts with its terminating zero, which sends the row to the exception
        // branch.
        if (*row.expected) {
            EXPECT_EQ(supportTelegramLinkOf(response).toString(QUrl::FullyEncoded), row.expected) << row.bot;
        } else {
            try {
                supportTelegramLinkOf(response);
                // Reached only when nothing was thrown; it records the failure and the loop goes
                // on to the next row.
                ADD_FAILURE() << row.bot;
            } catch (const SupportRequestException &error) {
                EXPECT_EQ(error.textForm(), "Telegram support bot link is missing");
            }
        }
    }
    usermanager::CreateSupportTelegramLinkResponse refused;
    refused.set_success(false);
    // The link has the form accepted in the first row, so the exception here comes from the
    // refusal alone.
    refused.set_bot_deep_link_url("tg://resolve?domain=x");
    EXPECT_THROW(supportTelegramLinkOf(refused), SupportRequestException);
    EXPECT_EQ(SupportRequestException("").textForm(), "Support info request failed");
}

TEST(SupportChatFrames, LenientReaders)
{
    struct SuccessRow {
        const char *frame;
        bool success;
    };
    // A missing key means success, but a key present with null does not. Of the strings, "true"
    // counts in any letter case; the number 1 does not count.
    for (const SuccessRow &row : std::vector<SuccessRow>{{R"({})", true},
                                                         {R"({"success":true})", true},
                                                         {R"({"success":false})", false},
                                                         {R"({"success":"TrUe"})", true},
                                                         {R"({"success":"yes"})", false},
                                                         {R"({"success":null})", false},
                                                         {R"({"success":1})", false}})
        EXPECT_EQ(chatSuccess(json(row.frame)), row.success) << row.frame;

    struct IntegerRow {
        const char *value;
        qint64 expected;
    };
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The millisecond-sized value does
    // not fit 32 bits, and what is neither a number nor numeric text reads as 0.
    for (const IntegerRow &row : std::vector<IntegerRow>{{R"({"v":42})", 42},
                                                         {R"({"v":"1700000000123"})", 1700000000123},
                                                         {R"({"v":2.5})", 3},
                                                         {R"({"v":-2.5})", -3},
                                                         {R"({"v":"abc"})", 0},
                                                         {R"({"v":true})", 0},
                                                         {R"({"v":null})", 0},
                                                         {R"({})", 0}})
        EXPECT_EQ(chatInteger(json(row.value).value("v")), row.expected) << row.value;

    EXPECT_EQ(chatText(json(R"({"v":12})").value("v")), "12");
    EXPECT_EQ(chatText(json(R"({"v":null})").value("v")), "");

    // snake_case first, camelCase when the snake key is absent or null; no id: nothing.
    const auto message = readChatMessage(json(R"({"message_id":null,"messageId":"m1","authorType":"user",
        "body":"hi","created_at_unix":"17","createdAtUnix":99,"readAtUnix":1.4})"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message_id(), "m1");
    EXPECT_EQ(message->author_type(), "user");
    // Both spellings are filled here: the snake_case text "17" is parsed and wins over the number
    // 99.
    EXPECT_EQ(message->created_at_unix(), 17);
    EXPECT_EQ(message->read_at_unix(), 1);
    // An id of blanks counts as no id, even when the message has a body.
    EXPECT_FALSE(readChatMessage(json(R"({"message_id":"  ","body":"x"})")));
    EXPECT_FALSE(readChatMessage(QJsonValue(QStringLiteral("m1"))));

    // A blank message gives way to the error code, and whichever is used is trimmed.
    EXPECT_EQ(chatFrameErrorText(json(R"({"message":"  ","error_code":" rate_limited "})")), "rate_limited");
    EXPECT_EQ(chatFrameErrorText(json(R"({"message":" Too fast ","error_code":"x"})")), "Too fast");
    EXPECT_EQ(chatFrameErrorText(json(R"({})")), "");
}

TEST(SupportChatFrames, OutgoingFramesKeepTheirKeyOrder)
{
    // Frames are compared as text because QJsonObject sorts its keys: a join frame written from
    // one would begin with "mark_read" instead of "type".
    EXPECT_EQ(chatJoinFrame(), R"({"type":"join","page_size":100,"page":1,"mark_read":true})");
    EXPECT_EQ(chatMessageFrame("say \"hi\"\n", "app-1", "ru"),
              R"({"type":"message","body":"say \"hi\"\n","client_message_id":"app-1","locale":"ru"})");
}

TEST(SupportChatFrames, AddressIsWssOrLoopbackWs)
{
    // With no address configured, the host argument and the fixed path make the URL; with one
    // configured, as below, the host "h" plays no part.
    EXPECT_EQ(supportChatUrlFor("", "api.example.com").toString(),
              "wss://api.example.com/user-manager/support/chat/ws");
    EXPECT_EQ(supportChatUrlFor(" wss://chat.example.com/ws ", "h").toString(), "wss://chat.example.com/ws");
    EXPECT_EQ(supportChatUrlFor("ws://127.0.0.1:9000/ws", "h").port(), 9000);
    EXPECT_NO_THROW(supportChatUrlFor("ws://localhost/ws", "h"));
    EXPECT_NO_THROW(supportChatUrlFor("ws://[::1]:8080/ws", "h"));
    // Refused in turn: plain ws to a host that is not loopback, http even on localhost, https, and
    // wss with no host.
    for (const char *refused : {"ws://chat.example.com/ws", "http://localhost/ws", "https://x/ws", "wss:///ws"})
        EXPECT_THROW(supportChatUrlFor(QString::fromLatin1(refused), "h"), StateError) << refused;
}
