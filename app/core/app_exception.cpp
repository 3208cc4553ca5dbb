/*
 * Builds the printed texts of the error classes and turns any caught failure into such a text.
 * Each subclass overrides textForm with its own prefix around message(), and what() goes through
 * that virtual call, so both give the same text.
 */
#include "app_exception.h"

namespace tavin {

AppException::AppException(QString message) : m_message(std::move(message)) {}

AppException::~AppException() = default;

QString AppException::textForm() const { return QStringLiteral("Exception: ") + m_message; }

// Computed on demand: a subclass's textForm is not available in the base constructor.
const char *AppException::what() const noexcept
{
    // Kept in a member because the returned pointer must outlive this call; the next what() on the
    // same object overwrites it.
    m_what = textForm().toStdString();
    return m_what.c_str();
}

QString FormatException::textForm() const { return QStringLiteral("FormatException: ") + message(); }

QString StateError::textForm() const { return QStringLiteral("Bad state: ") + message(); }

TypedException::TypedException(QString name, QString message, std::optional<QString> code)
    : AppException(std::move(message)), m_name(std::move(name)), m_code(std::move(code))
{
}

QString TypedException::textForm() const
{
    if (m_code)
        return m_name + "(" + *m_code + "): " + message();
    return m_name + ": " + message();
}

// The base is initialised first and copies the text, so moving statusMessage afterwards is
// harmless. A missing message reads as empty through message() but prints as "null".
GrpcStatusError::GrpcStatusError(int code, std::optional<QString> statusMessage)
    : AppException(statusMessage.value_or(QString())), m_code(code), m_statusMessage(std::move(statusMessage))
{
}

QString GrpcStatusError::codeNameOf(int code)
{
    // The position is the status code, so the order must not change: 14 gives "UNAVAILABLE", while
    // 17 and -1 fall outside and give "UNKNOWN".
    static const char *const names[] = {
        "OK",        "CANCELLED",      "UNKNOWN",           "INVALID_ARGUMENT",   "DEADLINE_EXCEEDED",
        "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION",
        "ABORTED",   "OUT_OF_RANGE",   "UNIMPLEMENTED",     "INTERNAL",           "UNAVAILABLE",
        "DATA_LOSS", "UNAUTHENTICATED"};
    if (code >= 0 && code < int(std::size(names)))
        return QString::fromLatin1(names[code]);
    return QStringLiteral("UNKNOWN");
}

QString GrpcStatusError::codeName() const { return codeNameOf(m_code); }

QString GrpcStatusError::textForm() const
{
    // The last two texts are filled in by one arg call, so a "%3" inside the name or message is
    // not taken for a placeholder.
    return QStringLiteral("gRPC Error (code: %1, codeName: %2, message: %3)")
        .arg(m_code)
        .arg(codeName(), m_statusMessage ? *m_statusMessage : QStringLiteral("null"));
}

QString textFormOf(const std::exception &error)
{
    // Without this branch the prefix would double, since what() already holds the full text:
    // "Exception: FormatException: ...".
    if (auto app = dynamic_cast<const AppException *>(&error))
        return app->textForm();
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}

QString textFormOf(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined, so null gives an empty text.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return textFormOf(e);
    } catch (...) {
        return QStringLiteral("Exception: unknown error");
    }
}

} // namespace tavin
