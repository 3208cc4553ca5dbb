/*
 * Passes version-gate errors found in backend answers and failures to one process-wide hook. The
 * two report functions reduce a response or an exception to a code and a message;
 * notifyVersionGate then decides whether that pair is a gate error and awaits the hook. The hook
 * sits in a function-local slot filled by setVersionGateHook, and until it is filled a gate error
 * goes unreported.
 */
#include "backend/version_gate.h"

#include "backend/backend_error_codes.h"
#include "core/logger.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace tavin {

namespace {

VersionGateHook &hookSlot()
{
    static VersionGateHook slot;
    return slot;
}

// The singular text field `name` of the message; absent counts as empty.
// Throws when the type has no such text field.
QString textFieldByName(const google::protobuf::Message &message, const char *name)
{
    using google::protobuf::FieldDescriptor;
    const auto *descriptor = message.GetDescriptor();
    // The camel-case name of a field declared as error_code is errorCode, so this finds the usual
    // snake_case spelling; the second lookup serves a field whose declared name is the given text
    // itself.
    const FieldDescriptor *field = descriptor->FindFieldByCamelcaseName(name);
    if (!field)
        field = descriptor->FindFieldByName(name);
    if (!field || field->is_repeated() || field->cpp_type() != FieldDescriptor::CPPTYPE_STRING
        || field->type() == FieldDescriptor::TYPE_BYTES)
        throw StateError(QStringLiteral("response has no text field ") + QLatin1String(name));
    const auto *reflection = message.GetReflection();
    // A field without presence, such as a plain proto3 string, skips this test and reads as empty
    // when unset.
    if (field->has_presence() && !reflection->HasField(message, field))
        return {};
    return QString::fromStdString(reflection->GetString(message, field));
}

} // namespace

void setVersionGateHook(VersionGateHook hook) { hookSlot() = std::move(hook); }

bool hasVersionGateHook() { return static_cast<bool>(hookSlot()); }

QCoro::Task<> notifyVersionGate(QString errorCode, QString message)
{
    if (!isClientVersionGateError(errorCode, message))
        co_return;
    // A copy: the slot may be refilled while the hook runs.
    VersionGateHook hook = hookSlot();
    if (!hook)
        co_return;
    try {
        co_await hook(errorCode, message);
    } catch (...) {
        logError(QStringLiteral("⚠️ Version gate hook failed: "), std::current_exception());
    }
}

QCoro::Task<> reportVersionGateFromResponse(const google::protobuf::Message *response)
{
    if (!response)
        co_return;
    QString code;
    QString message;
    // Both fields are needed: a type that has the code but no message field throws on the second
    // read and reports nothing.
    try {
        code = textFieldByName(*response, "errorCode");
        message = textFieldByName(*response, "message");
    } catch (...) {
        co_return;
    }
    co_await notifyVersionGate(code, message);
}

QCoro::Task<> reportVersionGateFromError(std::exception_ptr error)
{
    // The error must hold an exception, because rethrowing a null pointer below is undefined.
    const QString code = backendErrorCodeOf(error).value_or(QString());
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const GrpcStatusError &status) {
        message = status.statusMessage().value_or(QString());
    } catch (...) {
        message = textFormOf(error);
    }
    // The await stands after the handlers because C++ does not allow co_await inside a catch
    // block.
    co_await notifyVersionGate(code, message);
}

} // namespace tavin
