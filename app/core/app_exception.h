#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace tavin {

// Root of the application's error hierarchy. Every error has a printed text
// (textForm); code that maps errors to texts or codes works on that text.
class AppException : public std::exception {
public:
    explicit AppException(QString message);
    ~AppException() override;

    const QString &message() const { return m_message; }
    // The error's printed text, e.g. "Exception: <message>".
    virtual QString textForm() const;
    const char *what() const noexcept override;

private:
    QString m_message;
    mutable std::string m_what;
};

// A malformed input; fixed English messages.
class FormatException : public AppException {
public:
    using AppException::AppException;
    QString textForm() const override;
};

// An operation that is not valid in the current state.
class StateError : public AppException {
public:
    using AppException::AppException;
    QString textForm() const override;
};

// A named exception with an optional code, printed "Name(code): message"
// ("Name: message" without a code).
class TypedException : public AppException {
public:
    TypedException(QString name, QString message, std::optional<QString> code = std::nullopt);
    const QString &name() const { return m_name; }
    const std::optional<QString> &code() const { return m_code; }
    QString textForm() const override;

private:
    QString m_name;
    std::optional<QString> m_code;
};

// A failed backend call: the gRPC status code and an optional status message.
class GrpcStatusError : public AppException {
public:
    GrpcStatusError(int code, std::optional<QString> statusMessage);
    int code() const { return m_code; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    QString codeName() const;
    QString textForm() const override;

    static QString codeNameOf(int code);

private:
    int m_code;
    std::optional<QString> m_statusMessage;
};

// Printed text of any failure: AppException subclasses print their own form,
// other std::exception as "Exception: " + what(), anything else as "Exception: unknown error".
QString textFormOf(const std::exception &error);
QString textFormOf(std::exception_ptr error);

} // namespace tavin
