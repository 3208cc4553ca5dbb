// The generated messages: the shape of the three files as the backend speaks
// them, read back from the compiled descriptors.
#include "paymentgateway.grpc.pb.h"
#include "paymentgateway.pb.h"
#include "usermanager.grpc.pb.h"
#include "usermanager.pb.h"
#include "xray.grpc.pb.h"
#include "xray.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <gtest/gtest.h>

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

namespace {

// Pins down the contract carried by the generated protobuf code, so that a change to a proto file
// that alters the wire form or breaks a reader fails here. Some tests walk the descriptors and
// compare counts, names, numbers and types; others parse or write bytes to see how presence,
// unknown enum numbers, oneofs and reserved tags behave. fileOf gets from a message to the file
// that declares it, and varintField makes input that a sender with a different schema could
// produce. The tests share no state of their own and need no set order.
const FileDescriptor *fileOf(const Descriptor *anyMessage) { return anyMessage->file(); }

// Encodes one varint field by hand, as a peer that knows more enum values would.
std::string varintField(int tag, uint64_t value)
{
    std::string out;
    {
        // The inner block destroys the streams before out is returned. The coded stream gives back
        // its unused buffer space on destruction, and until then the string may be longer than the
        // data written.
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        // A field's key is its number shifted left by three, with the wire type in the low bits;
        // varint is type 0, so nothing is added. Field 4 with value 9 becomes the bytes 20 09 in
        // hex.
        coded.WriteTag(uint32_t(tag) << 3);
        coded.WriteVarint64(value);
    }
    return out;
}

} // namespace

TEST(ProtoMessages, FilesHaveTheServicesMethodsMessagesAndEnums)
{
    struct Expected {
        const FileDescriptor *file;
        std::string package;
        int messages;
        int enums;
        std::vector<std::pair<std::string, int>> services;
    };
    // The counts are exact and cover top-level declarations only, so a message, enum or method
    // added to a proto file needs a change here. The third file has no package, which is why its
    // services have bare names.
    const std::vector<Expected> files = {
        {fileOf(usermanager::GetMeRequest::descriptor()), "usermanager", 78, 5, {{"usermanager.UserManager", 34}}},
        {fileOf(paymentgateway::GetMyAccountRequest::descriptor()),
         "paymentgateway",
         24,
         0,
         {{"paymentgateway.PaymentGateway", 10}}},
        {fileOf(GetServersListRequest::descriptor()), "", 20, 8, {{"XrayManager", 3}, {"XrayServer", 1}}},
    };
    for (const auto &expected : files) {
        SCOPED_TRACE(expected.file->name());
        EXPECT_EQ(expected.file->package(), expected.package);
        EXPECT_EQ(expected.file->message_type_count(), expected.messages);
        EXPECT_EQ(expected.file->enum_type_count(), expected.enums);
        // Has to stop the test on a mismatch: the loop indexes the expected services by the file's
        // own count and could run past their end.
        ASSERT_EQ(expected.file->service_count(), int(expected.services.size()));
        for (int i = 0; i < expected.file->service_count(); ++i) {
            // Services are compared by position, so their order in the proto file counts as well.
            EXPECT_EQ(expected.file->service(i)->full_name(), expected.services[i].first);
            EXPECT_EQ(expected.file->service(i)->method_count(), expected.services[i].second);
            for (int m = 0; m < expected.file->service(i)->method_count(); ++m) {
                // Each method must be unary, with one request and one reply.
                EXPECT_FALSE(expected.file->service(i)->method(m)->client_streaming());
                EXPECT_FALSE(expected.file->service(i)->method(m)->server_streaming());
            }
        }
    }
    // The tests below depend on proto2 rules: scalar fields have presence, and an enum number
    // outside the list is not stored in its field.
    EXPECT_EQ(fileOf(usermanager::GetMeRequest::descriptor())->syntax(), FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(fileOf(GetServersListRequest::descriptor())->syntax(), FileDescriptor::SYNTAX_PROTO2);
}

TEST(ProtoMessages, MethodPathsAndSharedResponses)
{
    // Methods are looked up by full name, from which gRPC also forms the call path, as in
    // /usermanager.UserManager/GetMe. Renaming a package, service or method would therefore break
    // calls as well as these lookups.
    const auto *pool = google::protobuf::DescriptorPool::generated_pool();
    const auto *resolve = pool->FindMethodByName("usermanager.UserManager.ResolveDeviceLimit");
    ASSERT_NE(resolve, nullptr);
    // Comparing pointers is enough, as the generated pool holds one descriptor for each message
    // type.
    EXPECT_EQ(resolve->output_type(), usermanager::AuthenticateResponse::descriptor());
    EXPECT_EQ(pool->FindMethodByName("usermanager.UserManager.ExchangeTelegramAuthChallenge")->output_type(),
              usermanager::AuthenticateResponse::descriptor());
    EXPECT_EQ(pool->FindMethodByName("paymentgateway.PaymentGateway.InitCryptoDeposit")->output_type(),
              paymentgateway::InitDepositResponse::descriptor());
    EXPECT_EQ(pool->FindMethodByName("XrayServer.GetServersList")->input_type(), GetServersListRequest::descriptor());
    EXPECT_EQ(GetClientAppSnapshotResponse::descriptor()->full_name(), "GetClientAppSnapshotResponse");
    EXPECT_EQ(usermanager::GetMeResponse::descriptor()->full_name(), "usermanager.GetMeResponse");
}

TEST(ProtoMessages, EnumsHaveTheirValuesInNumberOrder)
{
    // Each name's index in its list is also its expected number: XRAY_ROUTE_MODE_TAVIN_5G stands
    // at index 2 and must have the value 2. A gap in the numbers or a changed order fails the loop
    // below.
    const std::vector<std::pair<const google::protobuf::EnumDescriptor *, std::vector<std::string>>> enums = {
        {usermanager::AuthenticationMethod_descriptor(),
         {"AUTH_METHOD_UNSPECIFIED", "AUTH_METHOD_EMAIL_CODE", "AUTH_METHOD_LOGIN_PASSWORD", "AUTH_METHOD_SEED_PHRASE",
          "AUTH_METHOD_TELEGRAM", "AUTH_METHOD_SSO"}},
        {XrayRouteMode_descriptor(),
         {"XRAY_ROUTE_MODE_UNSPECIFIED", "XRAY_ROUTE_MODE_STANDARD", "XRAY_ROUTE_MODE_TAVIN_5G",
          "XRAY_ROUTE_MODE_GAMING"}},
        {XrayServerRouteMode_descriptor(),
         {"XRAY_SERVER_ROUTE_MODE_UNSPECIFIED", "XRAY_SERVER_ROUTE_MODE_STANDARD", "XRAY_SERVER_ROUTE_MODE_TAVIN_5G",
          "XRAY_SERVER_ROUTE_MODE_GAMING"}},
        {XrayTransportKind_descriptor(),
         {"XRAY_TRANSPORT_KIND_UNSPECIFIED", "XRAY_TRANSPORT_KIND_VLESS_REALITY_TCP_XTLS",
          "XRAY_TRANSPORT_KIND_VLESS_WS_TLS", "XRAY_TRANSPORT_KIND_VLESS_GRPC_REALITY",
          "XRAY_TRANSPORT_KIND_VLESS_SNI_REALITY", "XRAY_TRANSPORT_KIND_SHADOWSOCKS",
          "XRAY_TRANSPORT_KIND_VLESS_REALITY_XHTTP_XTLS"}},
    };
    for (const auto &[descriptor, names] : enums) {
        SCOPED_TRACE(descriptor->full_name());
        ASSERT_EQ(descriptor->value_count(), int(names.size()));
        for (int i = 0; i < descriptor->value_count(); ++i) {
            EXPECT_EQ(descriptor->value(i)->number(), i);
            EXPECT_EQ(descriptor->value(i)->name(), names[size_t(i)]);
        }
    }
    // The number lookup yields nothing outside the list.
    EXPECT_EQ(XrayTransportKind_descriptor()->FindValueByNumber(7), nullptr);
    EXPECT_FALSE(XrayTransportKind_IsValid(7));
}

TEST(ProtoMessages, UnknownEnumNumberReadsAsZero)
{
    usermanager::GetClientVersionPolicyResponse policy;
    // Parsing succeeds although 9 is no known decision. proto2 puts such a number among the
    // unknown fields, so the field stays unset and its getter returns the default.
    ASSERT_TRUE(policy.ParseFromString(varintField(4, 9)));
    EXPECT_EQ(policy.decision(), usermanager::CLIENT_VERSION_POLICY_DECISION_UNSPECIFIED);
    EXPECT_FALSE(policy.has_decision());

    ServerInfo server;
    // A serialized message is a run of fields, so two of them can simply be joined. The unknown
    // city 9 reads as unspecified while the known mode 2 is kept: a bad number affects its own
    // field and not the rest.
    ASSERT_TRUE(server.ParseFromString(varintField(8, 9) + varintField(11, 2)));
    EXPECT_EQ(server.city(), XRAY_SERVER_CITY_UNSPECIFIED);
    EXPECT_EQ(server.mode(), XRAY_SERVER_ROUTE_MODE_TAVIN_5G);

    usermanager::GetTelegramAuthChallengeResponse challenge;
    ASSERT_TRUE(challenge.ParseFromString(varintField(4, 6)));
    EXPECT_EQ(challenge.status(), usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_UNSPECIFIED);
}

TEST(ProtoMessages, DepositDataIsOneOfThreeMembers)
{
    const auto *request = paymentgateway::InitDepositRequest::descriptor();
    // Counts the oneofs written in the proto file, leaving out the synthetic ones that proto3
    // makes for optional fields.
    ASSERT_EQ(request->real_oneof_decl_count(), 1);
    const auto *oneof = request->oneof_decl(0);
    EXPECT_EQ(oneof->name(), "deposit_data");
    ASSERT_EQ(oneof->field_count(), 3);
    EXPECT_EQ(oneof->field(0)->number(), 10);
    EXPECT_EQ(oneof->field(0)->json_name(), "fiat");
    EXPECT_EQ(oneof->field(1)->number(), 11);
    EXPECT_EQ(oneof->field(2)->number(), 12);
    EXPECT_EQ(oneof->field(2)->json_name(), "telegramStars");

    paymentgateway::InitDepositRequest deposit;
    // Asking for a mutable member selects it. Selecting fiat on the next line clears
    // telegram_stars, since a oneof holds one member at a time.
    deposit.mutable_telegram_stars();
    deposit.mutable_fiat();
    EXPECT_EQ(deposit.deposit_data_case(), paymentgateway::InitDepositRequest::kFiat);
    // An empty fiat member still goes on the wire (tag 10, length 0).
    EXPECT_EQ(deposit.SerializeAsString(), std::string("\x52\x00", 2));
    EXPECT_FALSE(deposit.has_subscription_id());

    paymentgateway::InitDepositRequest decoded;
    // The empty member survives the round trip, so the receiver can tell which kind of deposit was
    // chosen even when it carries no details.
    ASSERT_TRUE(decoded.ParseFromString(deposit.SerializeAsString()));
    EXPECT_TRUE(decoded.has_fiat());
}

TEST(ProtoMessages, PresenceAndUnusedTags)
{
    // A scalar sent with its default value counts as present.
    GetClientAppSnapshotResponse snapshot;
    // Field 14 is sent with the value 0, so card_bound is present and false. auto_renew was not
    // sent at all, and the has_ methods keep the two situations apart.
    ASSERT_TRUE(snapshot.ParseFromString(varintField(14, 0)));
    EXPECT_TRUE(snapshot.has_card_bound());
    EXPECT_FALSE(snapshot.has_auto_renew());
    EXPECT_FALSE(snapshot.has_account_device_limit_state());
    // Reading an unset message field gives its default instance and not null, so the nested getter
    // works and returns 0.
    EXPECT_EQ(snapshot.account_device_limit_state().effective_limit(), 0);

    usermanager::GetMeResponse me;
    // A balance of zero that was sent differs from no balance sent, so a reader should ask
    // has_traffic_balance_bytes before taking 0 as an answer.
    ASSERT_TRUE(me.ParseFromString(varintField(33, 0)));
    EXPECT_TRUE(me.has_traffic_balance_bytes());
    EXPECT_FALSE(me.has_quota_status());

    // Unassigned tags are reserved; a field sent under one is skipped.
    const auto *meDescriptor = usermanager::GetMeResponse::descriptor();
    // protoc refuses a new field under a reserved number, so bytes that a peer still sends there
    // cannot be read as something else.
    for (int tag : {6, 13, 14}) {
        EXPECT_TRUE(meDescriptor->IsReservedNumber(tag)) << tag;
        EXPECT_EQ(meDescriptor->FindFieldByNumber(tag), nullptr);
    }
    EXPECT_TRUE(usermanager::CreateTelegramAuthChallengeResponse::descriptor()->IsReservedNumber(5));
    EXPECT_TRUE(usermanager::GetTelegramAuthChallengeResponse::descriptor()->IsReservedNumber(5));
    EXPECT_TRUE(paymentgateway::DepositInfo::descriptor()->IsReservedNumber(11));
    EXPECT_TRUE(paymentgateway::GetMyAccountResponse::descriptor()->IsReservedNumber(6));
    EXPECT_TRUE(paymentgateway::GetMyAccountResponse::descriptor()->IsReservedNumber(7));
    usermanager::GetMeResponse skipped;
    // Field 13 is passed over and field 12 after it is still read, so a reserved tag in the input
    // does not cost the fields that follow.
    ASSERT_TRUE(skipped.ParseFromString(varintField(13, 77) + varintField(12, 3)));
    EXPECT_EQ(skipped.max_devices(), 3);
}

TEST(ProtoMessages, FieldTypesAndWireNames)
{
    struct Field {
        const Descriptor *message;
        int tag;
        std::string jsonName;
        FieldDescriptor::Type type;
    };
    // Like-named fields differ in type between messages: buildNumber is an int64 in the policy
    // request and a string in the bug report, and port is a string in ServerInfo but a uint32 in
    // XrayTransportProfile. Code that copies a value from one to the other has to convert it.
    const std::vector<Field> fields = {
        {usermanager::GetClientVersionPolicyRequest::descriptor(), 5, "buildNumber", FieldDescriptor::TYPE_INT64},
        {usermanager::CreateBugReportRequest::descriptor(), 6, "buildNumber", FieldDescriptor::TYPE_STRING},
        {usermanager::UploadDiagnosticReportRequest::descriptor(), 1, "reportJson", FieldDescriptor::TYPE_BYTES},
        {usermanager::SubscriptionInfo::descriptor(), 4, "price", FieldDescriptor::TYPE_INT64},
        {usermanager::TrafficPackageAction::descriptor(), 8, "priceRub", FieldDescriptor::TYPE_INT64},
        {usermanager::TrafficPackageAction::descriptor(), 7, "creditedBytes", FieldDescriptor::TYPE_UINT64},
        {usermanager::GetClientVersionPolicyResponse::descriptor(), 20, "cacheTtlSeconds",
         FieldDescriptor::TYPE_UINT32},
        {usermanager::AuthenticateRequest::descriptor(), 7, "hasNewsletterConsent", FieldDescriptor::TYPE_BOOL},
        {usermanager::GetSelfInfoResponse::descriptor(), 15, "trafficAutoTopupEnabled", FieldDescriptor::TYPE_BOOL},
        {ServerInfo::descriptor(), 3, "port", FieldDescriptor::TYPE_STRING},
        {XrayTransportProfile::descriptor(), 4, "port", FieldDescriptor::TYPE_UINT32},
        {XrayTrafficPackage::descriptor(), 7, "priceRub", FieldDescriptor::TYPE_INT64},
        {GenerateRouteConnectionConfigResponse::descriptor(), 3, "proxyUri", FieldDescriptor::TYPE_STRING},
        {paymentgateway::ListMyDepositsRequest::descriptor(), 1, "pageSize", FieldDescriptor::TYPE_UINT32},
        {paymentgateway::PaymentGatewayStatusResponse::descriptor(), 2, "service", FieldDescriptor::TYPE_STRING},
    };
    for (const auto &f : fields) {
        const auto *field = f.message->FindFieldByNumber(f.tag);
        // Stops at a missing tag, because the next lines read through the pointer.
        ASSERT_NE(field, nullptr) << f.message->name() << " " << f.tag;
        // The JSON name is derived from the field's name, build_number giving buildNumber, so this
        // check notices a rename even though the wire form would stay the same.
        EXPECT_EQ(field->json_name(), f.jsonName) << f.message->name();
        EXPECT_EQ(field->type(), f.type) << f.message->name() << "." << f.jsonName;
    }
    // The response fields the version-policy hook reads by name.
    for (const auto *response :
         {usermanager::GetMeResponse::descriptor(), paymentgateway::InitDepositResponse::descriptor(),
          GenerateRouteConnectionConfigResponse::descriptor()}) {
        // A lookup by name happens at run time: after a rename such code would still compile and
        // just stop finding the field.
        EXPECT_NE(response->FindFieldByCamelcaseName("errorCode"), nullptr) << response->name();
        EXPECT_NE(response->FindFieldByCamelcaseName("message"), nullptr) << response->name();
    }
    // This response has no such field, so a reader that goes by name must be ready for null.
    EXPECT_EQ(GetServersListResponse::descriptor()->FindFieldByCamelcaseName("errorCode"), nullptr);

    // A negative price is a ten-byte varint.
    XrayTrafficPackage package;
    package.set_price_rub(-1);
    // The key for field 7 is 7 * 8 = 56 and fits in one byte. As an int64, -1 is 64 one bits, and
    // at seven bits a byte they take ten more, which makes eleven.
    EXPECT_EQ(package.SerializeAsString().size(), 11u);
}
