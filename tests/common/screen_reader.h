#pragma once

// What a screen reader hears from this test process: the events it sends on
// the session's accessibility bus (AT-SPI 2), as tests/common/
// screen_reader_listener.py reports them, and the utterances Orca makes of
// them. The test keeps the event loop running while it waits (the listener
// asks the application about every event's source), and asserts on events,
// not on timings:
//   test::ScreenReader reader;
//   ASSERT_TRUE(reader.start());
//   keyFocus(button);
//   EXPECT_TRUE(reader.expectSpoken("Send code push button"));
//   EXPECT_TRUE(reader.expectNeverSpoken("Code sent to email"));
//
// A program of its own (tavin_add_test(... SCREEN_READER)): Qt 6.4 reads
// whether an assistive tool is on once, when its bridge starts, so this
// header turns the bridge on for the whole program before the application is
// made (as a running Orca would). With the bridge on and a listener on the
// bus, Qt passes every key to the accessibility registry first and delivers
// it when the registry answers: a key press reaches the window late, so a
// test waits for its effect (waitUntil, expectSpoken), never reads it at once.

#ifndef TAVIN_SCREEN_READER_LISTENER
#error "a screen-reader test runs in a program of its own: tavin_add_test(... SCREEN_READER)"
#endif

#include "common/announcements.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavin::test {

// Before main, so before the application (and its bridge) is made.
inline const bool accessibilityBridgeOn = [] {
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return true;
}();

// One node of the application's accessible tree as the bus shows it: its
// object path (the same while the object lives), name, AT-SPI role name
// ("push button", "password text", "layered pane"), states and description;
// its depth in a tree() (the application's children at 1).
struct BusNode {
    QString id;
    QString name;
    QString role;
    QString description;
    QStringList states;
    int depth = 0;

    bool has(const char *state) const { return states.contains(QLatin1StringView(state)); }
    bool sameAs(const BusNode &other) const { return id == other.id; }

    std::string describe() const
    {
        return QStringLiteral("%1 '%2' [%3]").arg(role, name, states.join(QLatin1Char(' '))).toStdString();
    }

    static BusNode fromJson(const QJsonObject &node)
    {
        BusNode read;
        read.id = node["id"].toString();
        read.name = node["name"].toString();
        read.role = node["role"].toString();
        read.description = node["description"].toString();
        for (const QJsonValue &state : node["states"].toArray())
            read.states << state.toString();
        read.depth = node["depth"].toInt();
        return read;
    }
};

// One event from the bus: its type ("object:state-changed:focused"), details,
// text (the inserted or deleted text, a new name), its source and, for a
// focus gained or a notification shown, the source's ancestors (the parent first, up to the
// application; their names and roles only, as the listener last knew them).
// The source's states are those the listener read when it asked, just after
// the event; a focus event's `caretLine` is the source's line at its caret
// as Orca reads it (empty without text).
struct BusEvent {
    QString type;
    int detail1 = 0;
    int detail2 = 0;
    QString text;
    QString caretLine;
    BusNode source;
    std::vector<BusNode> ancestors;

    bool is(const char *eventType) const { return type == QLatin1StringView(eventType); }

    std::string describe() const
    {
        std::string line = QStringLiteral("%1 %2/%3").arg(type).arg(detail1).arg(detail2).toStdString();
        if (!text.isEmpty())
            line += " \"" + text.toStdString() + "\"";
        line += " on " + source.describe();
        for (const BusNode &node : ancestors)
            line += " < " + node.describe();
        return line;
    }

    static BusEvent fromJson(const QJsonObject &line)
    {
        BusEvent event;
        event.type = line["type"].toString();
        event.detail1 = line["detail1"].toInt();
        event.detail2 = line["detail2"].toInt();
        event.text = line["any_data"].isString() ? line["any_data"].toString() : QString();
        event.caretLine = line["caret_line"].toString();
        event.source = BusNode::fromJson(line["source"].toObject());
        for (const QJsonValue &node : line["ancestors"].toArray())
            event.ancestors.push_back(BusNode::fromJson(node.toObject()));
        return event;
    }
};

// What Orca says for the events, in order (a model of its rules, kept small):
// - a focus: the named containers the focus entered ("Settings dialog") and
//   any layered pane, then
//   the object's name, role and checked state ("Month radio button selected"),
//   then, for a field with text (not a password), its line at the caret;
// - a notification that shows: "notification <name>", after the named
//   ancestors ("Tavin VPN", "Settings dialog") when its top level is a dialog;
// - on the focused object: a new checked or selected state ("selected", "not
//   checked"), on an expanded change its expandable state as Orca's cache
//   holds it (the focus's states, each changed only by its own event:
//   "collapsed" while that is set, else "expanded"), "busy", a new name, and the text
//   typed into or deleted from an editable field (character echo), never in a
//   password field;
// - a window that turns active: its name and role.
inline QStringList utterancesOf(const std::vector<BusEvent> &events)
{
    const auto role = [](const BusNode &node, const char *name) { return node.role == QLatin1StringView(name); };
    const auto isChoice = [&](const BusNode &node) {
        return role(node, "radio button") || role(node, "menu item") || role(node, "list item")
            || role(node, "page tab");
    };
    const auto checkedWord = [&](const BusNode &node, bool on) {
        if (isChoice(node))
            return on ? QStringLiteral("selected") : QStringLiteral("not selected");
        if (role(node, "toggle button"))
            return on ? QStringLiteral("pressed") : QStringLiteral("not pressed");
        return on ? QStringLiteral("checked") : QStringLiteral("not checked");
    };
    const auto join = [](const QStringList &words) {
        QStringList kept;
        for (const QString &word : words)
            if (!word.isEmpty())
                kept << word;
        return kept.join(QLatin1Char(' '));
    };
    QStringList said;
    const BusEvent *focus = nullptr;
    QStringList cachedStates;
    for (const BusEvent &event : events) {
        const BusNode &source = event.source;
        if (event.is("object:state-changed:focused") && event.detail1) {
            // The containers entered: ancestors (outermost first) the last focus was not in. Orca
            // passes over an unnamed one as layout, but says a layered pane's role even unnamed.
            for (auto node = event.ancestors.rbegin(); node != event.ancestors.rend(); ++node) {
                if ((node->name.isEmpty() && !role(*node, "layered pane")) || role(*node, "application")
                    || role(*node, "frame"))
                    continue;
                if (focus && std::any_of(focus->ancestors.begin(), focus->ancestors.end(), [&](const BusNode &old) {
                        return old.sameAs(*node);
                    }))
                    continue;
                said << join({node->name, node->role});
            }
            QString state;
            if (source.has("checkable") || isChoice(source) || role(source, "check box"))
                state = checkedWord(source, source.has("checked") || source.has("selected"));
            said << join({source.name, source.role, state, source.has("busy") ? QStringLiteral("busy") : QString()});
            if (!event.caretLine.isEmpty() && !role(source, "password text"))
                said << event.caretLine;
            focus = &event;
            cachedStates = source.states;
        } else if (event.is("object:state-changed:showing") && event.detail1 && role(source, "notification")) {
            // Orca gives a notification the context of its top level when that is a dialog: the named
            // ancestors, the window's name and the dialog read out again.
            const auto top = std::find_if(event.ancestors.begin(), event.ancestors.end(), [&](const BusNode &node) {
                return role(node, "dialog") || role(node, "alert") || role(node, "frame") || role(node, "window");
            });
            if (top != event.ancestors.end() && (role(*top, "dialog") || role(*top, "alert")))
                for (auto node = event.ancestors.rbegin(); node != event.ancestors.rend(); ++node)
                    if (!node->name.isEmpty() && !role(*node, "application") && !role(*node, "label"))
                        said << join({node->name, role(*node, "frame") ? QString() : node->role});
            said << join({QStringLiteral("notification"), source.name});
        } else if (event.is("window:activate")) {
            said << join({source.name, source.role});
        } else if (!focus || !source.sameAs(focus->source)) {
            continue;
        } else if (event.is("object:state-changed:checked") || event.is("object:state-changed:selected")) {
            said << checkedWord(source, event.detail1);
        } else if (event.is("object:state-changed:expanded") || event.is("object:state-changed:collapsed")) {
            const QString name = event.type.section(QLatin1Char(':'), 2);
            cachedStates.removeAll(name);
            if (event.detail1)
                cachedStates << name;
            if (event.is("object:state-changed:expanded"))
                said << (cachedStates.contains(QLatin1StringView("collapsed")) ? QStringLiteral("collapsed")
                                                                               : QStringLiteral("expanded"));
        } else if (event.is("object:state-changed:busy") && event.detail1) {
            said << QStringLiteral("busy");
        } else if (event.is("object:property-change:accessible-name") && !source.name.isEmpty()) {
            said << source.name;
        } else if ((event.is("object:text-changed:insert") || event.is("object:text-changed:delete"))
                   && !role(source, "password text") && !event.text.isEmpty()) {
            said << event.text;
        }
    }
    return said;
}

class ScreenReader {
public:
    // How long the listener may take to catch up with everything sent so far
    // (sync, forget, expectNeverSpoken): on a loaded machine it lags behind
    // a burst of events by seconds. Only a listener that is stuck waits it out.
    static constexpr int syncLimitMs = 30000;
    // The default limit of a wait for something to be heard or for keys to
    // arrive: a condition met in well under a second on an idle machine.
    static constexpr int waitLimitMs = 15000;

    ScreenReader() = default;
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;
    ~ScreenReader() { stop(); }

    // Starts listening for this process; succeeds once the listener has
    // registered for the events and the application answers on the bus.
    // The windows' own first messages are shown first, so none is heard as
    // the test's.
    ::testing::AssertionResult start(int limitMs = 15000)
    {
        if (!accessibilityBridgeOn)
            return ::testing::AssertionFailure() << "the accessibility bridge is off";
        const auto pending = [] {
            const QWindowList windows = QGuiApplication::topLevelWindows();
            return std::any_of(windows.begin(), windows.end(), [](QWindow *window) {
                auto *quick = qobject_cast<QQuickWindow *>(window);
                return quick && announcementPending(quick->contentItem());
            });
        };
        if (!QTest::qWaitFor([&] { return !pending(); }, waitLimitMs))
            return ::testing::AssertionFailure()
                << "a window's announcements did not settle in " << waitLimitMs << " ms";
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TAVIN_SCREEN_READER_LISTENER), QString::number(QCoreApplication::applicationPid())});
        if (!m_process.waitForStarted(5000))
            return ::testing::AssertionFailure()
                << "the listener did not start: " << m_process.errorString().toStdString();
        if (!pumpUntil([this] { return m_ready || !m_error.isEmpty(); }, limitMs))
            return ::testing::AssertionFailure()
                << "the listener was not ready in " << limitMs << " ms (is the harness's accessibility bus up?)";
        if (!m_error.isEmpty())
            return ::testing::AssertionFailure() << "the listener: " << m_error.toStdString();
        return ::testing::AssertionSuccess();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        // The event loop runs meanwhile: the listener may be asking about an
        // event still, and waits for the answer before it reads the end of its
        // input.
        pumpUntil([this] { return m_process.state() == QProcess::NotRunning; }, 3000);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Key presses on `window` as QTest makes them, each waited for until the
    // window has it (the bridge hands it to the registry first).
    ::testing::AssertionResult keyClick(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
                                        int limitMs = waitLimitMs)
    {
        KeyCount count(window, *this);
        QTest::keyClick(window, key, modifiers);
        return count.reaches(1, limitMs);
    }

    ::testing::AssertionResult type(QWindow *window, const QString &text, int limitMs = waitLimitMs)
    {
        KeyCount count(window, *this);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        return count.reaches(int(text.size()), limitMs);
    }

    // The events heard so far (since the last forget()).
    const std::vector<BusEvent> &events() const { return m_events; }

    // The events of `type` from the source named `name`, in order.
    std::vector<BusEvent> eventsOn(const char *type, const QString &name) const
    {
        std::vector<BusEvent> found;
        for (const BusEvent &event : m_events)
            if (event.is(type) && event.source.name == name)
                found.push_back(event);
        return found;
    }

    // Everything this process sent before is heard: a mark sent now (a name
    // change of the application, in order behind the earlier events) came back.
    ::testing::AssertionResult sync(int limitMs = syncLimitMs)
    {
        const int mark = ++m_marksSent;
        QAccessibleEvent event(QCoreApplication::instance(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
        if (!pumpUntil([&] { return m_marksHeard >= mark; }, limitMs))
            return ::testing::AssertionFailure() << "the listener did not hear the sync mark in " << limitMs << " ms";
        return ::testing::AssertionSuccess();
    }

    // Heard everything sent so far, then forgets it: what follows starts afresh.
    ::testing::AssertionResult forget(int limitMs = syncLimitMs)
    {
        auto synced = sync(limitMs);
        m_events.clear();
        return synced;
    }

    // Waits until an event heard (since the last forget()) matches.
    ::testing::AssertionResult waitFor(const std::function<bool(const BusEvent &)> &matches, const std::string &what,
                                       int limitMs = waitLimitMs)
    {
        const auto found = [&] { return std::any_of(m_events.begin(), m_events.end(), matches); };
        if (pumpUntil(found, limitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no event " << what << " in " << limitMs << " ms; heard:\n"
                                             << transcript();
    }

    // Waits until a node named `name` takes the focus (since the last forget()).
    ::testing::AssertionResult focusReaches(const QString &name, int limitMs = waitLimitMs)
    {
        return waitFor(
            [&](const BusEvent &event) {
                return event.is("object:state-changed:focused") && event.detail1 && event.source.name == name;
            },
            "focusing \"" + name.toStdString() + "\"", limitMs);
    }

    // What Orca says for the events heard (since the last forget()).
    QStringList spoken() const { return utterancesOf(m_events); }

    // Waits until an utterance holds `text`.
    ::testing::AssertionResult expectSpoken(const QString &text, int limitMs = waitLimitMs)
    {
        const auto said = [&] { return anySpoken(text); };
        if (pumpUntil(said, limitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "\"" << text.toStdString() << "\" was not spoken in " << limitMs << " ms; spoken:\n"
            << spokenLines() << "heard:\n"
            << transcript();
    }

    // After everything sent so far is heard, no utterance holds `text`.
    ::testing::AssertionResult expectNeverSpoken(const QString &text, int limitMs = syncLimitMs)
    {
        if (auto synced = sync(limitMs); !synced)
            return synced;
        if (!anySpoken(text))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" was spoken:\n" << spokenLines();
    }

    // How many utterances hold `text`, once everything sent so far is heard.
    int timesSpoken(const QString &text)
    {
        EXPECT_TRUE(sync());
        const QStringList said = spoken();
        return int(std::count_if(said.begin(), said.end(), [&](const QString &line) { return line.contains(text); }));
    }

    // The nodes of the application's tree that report focused, as "role 'name'".
    QStringList focusedNodes()
    {
        QStringList focused;
        for (const BusNode &node : tree())
            if (node.has("focused"))
                focused << QStringLiteral("%1 '%2'").arg(node.role, node.name);
        return focused;
    }

    // The application's accessible tree as the bus shows it now, depth first.
    std::vector<BusNode> tree(int limitMs = 10000)
    {
        m_tree.reset();
        m_process.write("tree\n");
        if (!pumpUntil([this] { return m_tree.has_value(); }, limitMs)) {
            ADD_FAILURE() << "the listener gave no tree in " << limitMs << " ms";
            return {};
        }
        return *m_tree;
    }

    // The events heard, one a line, for messages.
    std::string transcript() const
    {
        std::string lines;
        for (const BusEvent &event : m_events)
            lines += "  " + event.describe() + "\n";
        return lines;
    }

    std::string spokenLines() const
    {
        std::string lines;
        for (const QString &said : spoken())
            lines += "  " + said.toStdString() + "\n";
        return lines;
    }

private:
    // The key releases `window` receives while it lives.
    class KeyCount : public QObject {
    public:
        KeyCount(QWindow *window, ScreenReader &reader) : m_window(window), m_reader(reader)
        {
            window->installEventFilter(this);
        }
        ~KeyCount() override
        {
            if (m_window)
                m_window->removeEventFilter(this);
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == m_window && event->type() == QEvent::KeyRelease) {
                ++m_released;
                m_reader.wake();
            }
            return false;
        }
        ::testing::AssertionResult reaches(int keys, int limitMs)
        {
            if (m_reader.pumpUntil([&] { return m_released >= keys; }, limitMs))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                << "the window got " << m_released << " of " << keys << " keys in " << limitMs << " ms";
        }

    private:
        QPointer<QWindow> m_window;
        ScreenReader &m_reader;
        int m_released = 0;
    };

    bool anySpoken(const QString &text) const
    {
        const QStringList said = spoken();
        return std::any_of(said.begin(), said.end(), [&](const QString &line) { return line.contains(text); });
    }

    void readLines()
    {
        while (m_process.canReadLine()) {
            const QJsonObject line = QJsonDocument::fromJson(m_process.readLine()).object();
            if (line.contains(QLatin1StringView("ready"))) {
                m_ready = true;
            } else if (line.contains(QLatin1StringView("tree"))) {
                std::vector<BusNode> nodes;
                for (const QJsonValue &node : line["tree"].toArray())
                    nodes.push_back(BusNode::fromJson(node.toObject()));
                m_tree = std::move(nodes);
            } else if (line.contains(QLatin1StringView("error"))) {
                m_error = line["error"].toString();
            } else if (line.contains(QLatin1StringView("type"))) {
                BusEvent event = BusEvent::fromJson(line);
                if (event.is("object:property-change:accessible-name")
                    && event.source.role == QLatin1StringView("application"))
                    ++m_marksHeard;
                else
                    m_events.push_back(std::move(event));
            }
        }
    }

    // Runs the event loop (the application answers the listener's questions
    // at once) until `done` holds, the listener ends or the limit passes; a
    // line from the listener or wake() has `done` asked again.
    bool pumpUntil(const std::function<bool()> &done, int limitMs)
    {
        const QDeadlineTimer deadline(limitMs);
        readLines();
        while (!done()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            QEventLoop loop;
            m_pumping = &loop;
            QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
            QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
            QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
            loop.exec();
            m_pumping = nullptr;
            readLines();
        }
        return true;
    }

    void wake()
    {
        if (m_pumping)
            m_pumping->quit();
    }

    QProcess m_process;
    QEventLoop *m_pumping = nullptr;
    bool m_ready = false;
    QString m_error;
    int m_marksSent = 0;
    int m_marksHeard = 0;
    std::vector<BusEvent> m_events;
    std::optional<std::vector<BusNode>> m_tree;
};

} // namespace tavin::test
