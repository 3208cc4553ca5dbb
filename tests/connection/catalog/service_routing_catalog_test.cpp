// The service routing catalogue against the local TLS test server, with the
// session's tokens in the harness's keyring.

#include "common/private_keyring.h"
#include "connection/catalog/built_in_catalog_entry.h"
#include "connection/catalog/service_routing_catalog_service.h"

#include "common/session_test_support.h"
#include "settings/secure_storage.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <set>

using namespace tavin;
using namespace tavin::test;

namespace {

// The suite's only scripted method; answers are queued and recorded calls looked up under this
// same path.
const std::string kSearchPath = "/usermanager.UserManager/SearchServiceRoutingCatalog";

// A signed-in session in a keyring service of this process only.
class CatalogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The four entries are what a signed-in session consists of here. The access token comes
        // back in RequestAndMapping as the authorization header "Bearer catalog-access".
        auto keyring = privateKeyring();
        runSync(keyring->write("grpc_access_token", "catalog-access"));
        runSync(keyring->write("grpc_refresh_token", "catalog-refresh"));
        runSync(keyring->write("grpc_user_id", "catalog-user"));
        runSync(keyring->write("account_device_client_id", kDeviceId));
        s_keyring = keyring;
    }
    static void TearDownTestSuite()
    {
        // Entries are cleared through the same object that wrote them, and only then is the static
        // pointer released.
        clearSessionEntries(*s_keyring);
        s_keyring.reset();
    }

    // Blocks until the answer is in, so a test has to enqueue the scripted answer before it calls
    // this.
    ServiceRoutingCatalogPage search(qint64 page, const QString &query) { return runSync(service.search(page, query)); }

    static inline std::shared_ptr<KeychainSecureStorage> s_keyring;
    // Declaration order matters: api reads the server's endpoint while it is constructed, and
    // service is built on api. The pointer lets a test stop the server while api and service live
    // on. GoogleTest builds a new fixture for each test, so queued answers and recorded calls
    // don't carry over.
    std::unique_ptr<TestBackendServer> server = std::make_unique<TestBackendServer>();
    BackendApi api{server->endpoint(), defaultSecureValueStore()};
    ServiceRoutingCatalogService service{api};
};

// The response owns the returned entry; the pointer only lets a caller add an icon. The blanks
// around the category are deliberate, so that a mapped item also shows that "video" arrives
// trimmed.
usermanager::ServiceRoutingCatalogEntry *addEntry(usermanager::SearchServiceRoutingCatalogResponse &response,
                                                  const char *bundleId, const char *name, bool active = true)
{
    auto *entry = response.add_entries();
    entry->set_bundle_id(bundleId);
    entry->set_display_name(name);
    entry->set_category(" video ");
    entry->set_active(active);
    return entry;
}

// Keeps the page's order, so comparing the result checks the sequence of items as well as their
// presence.
QStringList idsOf(const ServiceRoutingCatalogPage &page)
{
    QStringList ids;
    for (const auto &item : page.items)
        ids << item.id;
    return ids;
}

} // namespace

TEST_F(CatalogTest, RequestAndMapping)
{
    // Four entries go in and two come out. The inactive one and the one with a blank id are
    // dropped; a blank name falls back to the id, and a blank icon URL becomes nullopt. The total
    // of 7 is passed on unchanged, not recounted from the two items left.
    usermanager::SearchServiceRoutingCatalogResponse response;
    response.set_success(true);
    response.set_total(7);
    addEntry(response, " com.video.app ", " Video App ")->mutable_icon()->set_url(" https://icons.example/v.png ");
    addEntry(response, "com.sleeping", "Asleep", false);
    addEntry(response, "  ", "No id");
    addEntry(response, "com.unnamed", "   ")->mutable_icon()->set_url("  ");
    server->enqueue(kSearchPath, ScriptedAnswer::reply(response));

    const auto page = search(2, " Vid ");
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(
        page.items[0],
        (ServiceRoutingCatalogItem{"com.video.app", "Video App", "video", QString("https://icons.example/v.png")}));
    EXPECT_EQ(page.items[1], (ServiceRoutingCatalogItem{"com.unnamed", "com.unnamed", "video", std::nullopt}));
    EXPECT_EQ(page.page, 2) << "page 0 stands for the requested page";
    EXPECT_EQ(page.pageSize, 100);
    EXPECT_EQ(page.total, 7);

    const auto calls = callsOf(*server, kSearchPath);
    ASSERT_EQ(calls.size(), 1u);
    const auto request = calls[0].request<usermanager::SearchServiceRoutingCatalogRequest>();
    // The query travels with its blanks: entry texts are trimmed on the way in, but the search
    // text is not trimmed on the way out.
    EXPECT_EQ(request.query(), " Vid ");
    EXPECT_EQ(request.platform(), "ios");
    EXPECT_EQ(request.locale(), "");
    EXPECT_EQ(request.page(), 2u);
    EXPECT_EQ(request.page_size(), 100u);
    EXPECT_EQ(request.min_confidence(), 0);
    EXPECT_EQ(request.bundle_ids_size(), 0);
    EXPECT_EQ(calls[0].header("authorization"), "Bearer catalog-access");

    // The backend's own page numbers and a total beyond 64-bit signed range.
    usermanager::SearchServiceRoutingCatalogResponse big;
    // The total is the largest unsigned 64-bit value, which a plain cast to qint64 would turn into
    // -1; the page has to report the largest qint64 instead. Page 3 and size 25 differ from what
    // is requested, which shows that non-zero numbers from the answer win.
    big.set_success(true);
    big.set_page(3);
    big.set_page_size(25);
    big.set_total(std::numeric_limits<quint64>::max());
    addEntry(big, "com.a", "A");
    server->enqueue(kSearchPath, ScriptedAnswer::reply(big));
    const auto bigPage = search(0, "");
    // Index 1 is the second call, since the first search of this test is still on record. Page 0
    // was asked for and page 1 is sent.
    EXPECT_EQ(callsOf(*server, kSearchPath)[1].request<usermanager::SearchServiceRoutingCatalogRequest>().page(), 1u);
    EXPECT_EQ(bigPage.page, 3);
    EXPECT_EQ(bigPage.pageSize, 25);
    EXPECT_EQ(bigPage.total, std::numeric_limits<qint64>::max());
}

TEST_F(CatalogTest, EmptyAnswers)
{
    // Nothing active for a real query: the backend's answer stands.
    usermanager::SearchServiceRoutingCatalogResponse inactive;
    inactive.set_success(true);
    inactive.set_total(12);
    // The only entry is filtered out, so the item list ends up empty although the answer was not.
    // With the query "sleep" this must not trigger the built-in list, and the total of 12 stays.
    addEntry(inactive, "com.sleeping", "Asleep", false);
    server->enqueue(kSearchPath, ScriptedAnswer::reply(inactive));
    const auto page = search(1, "sleep");
    EXPECT_TRUE(page.items.isEmpty());
    EXPECT_EQ(page.total, 12);

    // Nothing at all for an empty query: the built-in catalogue.
    usermanager::SearchServiceRoutingCatalogResponse empty;
    empty.set_success(true);
    server->enqueue(kSearchPath, ScriptedAnswer::reply(empty));
    // A query of blanks counts as empty. The answer leaves its total unset, which reads as 0, so
    // 44 can only come from the built-in catalogue.
    EXPECT_EQ(search(1, "  ").total, 44);
}

TEST_F(CatalogTest, FailuresGiveTheBuiltInCatalogue)
{
    usermanager::SearchServiceRoutingCatalogResponse refused;
    refused.set_success(false);
    refused.set_error_code("internal");
    // An entry in a refused answer must not leak into the result, so the refusal carries one on
    // purpose.
    addEntry(refused, "com.a", "A");
    server->enqueue(kSearchPath, ScriptedAnswer::reply(refused));
    server->enqueue(kSearchPath, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));

    // The first two passes use up the two queued answers in order. The third has no server to talk
    // to, because it is destroyed just before the search; nothing after this loop may dereference
    // server.
    for (const char *why : {"success false", "UNAVAILABLE", "server stopped"}) {
        if (std::string(why) == "server stopped")
            server.reset();
        const auto first = search(1, "");
        EXPECT_EQ(first.items.size(), 44) << why;
        EXPECT_EQ(first.total, 44) << why;
        EXPECT_EQ(first.items, BuiltInCatalogEntry::items()) << why;
    }
    // The 44 built-in items fit on page 1, so page 2 is empty but still reports the full total and
    // the page that was asked for.
    const auto second = search(2, "");
    EXPECT_TRUE(second.items.isEmpty());
    EXPECT_EQ(second.total, 44);
    EXPECT_EQ(second.page, 2);
}

TEST(BuiltInCatalogue, RowsAndFilter)
{
    const auto &items = BuiltInCatalogEntry::items();
    // An ASSERT, because the lines below index up to 43 and must not run on a shorter list.
    ASSERT_EQ(items.size(), 44);
    EXPECT_EQ(items[0].id, "ph.telegra.Telegraph");
    EXPECT_EQ(items[10].name, "X");
    EXPECT_EQ(items[43].name, "Candy Crush Saga");
    // A set drops duplicates, so it reaches 44 only if every id is distinct.
    std::set<QString> ids;
    for (const auto &item : items) {
        ids.insert(item.id);
        EXPECT_FALSE(item.iconUrl) << item.id.toStdString();
    }
    EXPECT_EQ(ids.size(), 44u);

    // The filter ignores case and outer blanks. It also looks beyond the id: "com.viber" does not
    // contain "mess" and is still found.
    const auto messaging = ServiceRoutingCatalogService::builtInPage(1, "  MeSS ");
    EXPECT_EQ(idsOf(messaging),
              (QStringList{"ph.telegra.Telegraph", "com.hammerandchisel.discord", "net.whatsapp.WhatsApp",
                           "com.facebook.Messenger", "com.viber", "org.whispersystems.signal", "com.tencent.xin"}));
    EXPECT_EQ(messaging.total, 7);
    EXPECT_EQ(ServiceRoutingCatalogService::builtInPage(1, "supercell").total, 3);
    // Page 0 is echoed and empty here, whereas search(0, "") asks the backend for page 1. The
    // largest qint64 guards the offset arithmetic, since multiplying such a page by a page size
    // would overflow.
    for (qint64 page : {qint64(0), qint64(2), std::numeric_limits<qint64>::max()}) {
        const auto beyond = ServiceRoutingCatalogService::builtInPage(page, "");
        EXPECT_TRUE(beyond.items.isEmpty()) << page;
        EXPECT_EQ(beyond.total, 44);
        EXPECT_EQ(beyond.page, page);
    }
}
