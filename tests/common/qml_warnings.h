#pragma once

// A window test fails on any QML warning printed while it runs: a binding
// loop, a type or reference error, "Cannot read property", "Component is not
// ready", anything the QML engine reports about a file. The gui test main
// installs the check for every window suite; a few warnings of Qt's own, not
// faults of our QML, are let through (kept short, each with its reason).

#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace tavin::test {

struct AllowedQmlWarning {
    // A part of the message, and the test (a part of its full name) it is allowed
    // in, empty for every test.
    const char *text;
    const char *test;
};

inline constexpr AllowedQmlWarning allowedQmlWarnings[] = {
    // Qt's image loader warns for every image a provider cannot give; the app
    // icon view asks for a cached icon and shows its category glyph on that
    // error (no icon, too large, undecodable).
    {"Failed to get image from provider: image://appicon/", ""},
};

// Faults of our QML that another change mends, let through in the tests that
// meet them until it lands: delete the row with the mend.
inline constexpr AllowedQmlWarning knownQmlFaults[] = {
    // The auto-renew row's wrapped texts in a RowLayout, on a live language switch.
    {"AutoRenewRow.qml:32:5: QML RowLayout: Qt Quick Layouts: Polish loop detected", "AccountPageWindow."},
};

// A warning that comes from QML: its category, the file it names, or the engine's own words.
inline bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    const QLatin1StringView category(context.category ? context.category : "");
    if (category == QLatin1StringView("qml") || category == QLatin1StringView("js")
        || category.startsWith(QLatin1StringView("qt.qml")))
        return true;
    const QLatin1StringView file(context.file ? context.file : "");
    if (file.endsWith(QLatin1StringView(".qml")) || file.endsWith(QLatin1StringView(".js")))
        return true;
    for (const char *mark : {".qml:", "QQmlComponent", "QQmlExpression", "Binding loop", "TypeError", "ReferenceError",
                             "Cannot read property", "is not ready"}) {
        if (message.contains(QLatin1StringView(mark)))
            return true;
    }
    return false;
}

inline bool allowedQmlWarning(const QString &message)
{
    const ::testing::TestInfo *running = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = running ? std::string(running->test_suite_name()) + '.' + running->name() : std::string();
    const auto matches = [&](const AllowedQmlWarning &allowed) {
        return message.contains(QLatin1StringView(allowed.text))
            && (!*allowed.test || test.find(allowed.test) != std::string::npos);
    };
    return std::any_of(std::begin(allowedQmlWarnings), std::end(allowedQmlWarnings), matches)
        || std::any_of(std::begin(knownQmlFaults), std::end(knownQmlFaults), matches);
}

// The message handler: prints as before, and fails the running test on a QML warning.
inline QtMessageHandler &previousMessageHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void failOnQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QtMessageHandler previous = previousMessageHandler())
        previous(type, context, message);
    if (isQmlWarning(type, context, message) && !allowedQmlWarning(message))
        ADD_FAILURE() << "QML warning: " << message.toStdString();
}

inline void installQmlWarningCheck() { previousMessageHandler() = qInstallMessageHandler(failOnQmlWarning); }

} // namespace tavin::test
