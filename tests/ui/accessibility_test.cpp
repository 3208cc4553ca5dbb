// The control set as an assistive tool reads it (the window's accessible
// tree, in process): names, roles and the disabled, busy and checked states,
// and the walk's own checks on a window with the mistakes they must catch.
#include "common/accessibility_walk.h"
#include "common/wait_until.h"
#include "ui/accessible_states.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tavin {
namespace {

using test::accessibleNodes;
using test::accessibleTreeSound;
using test::nodeOf;
using test::reportsDisabled;

class AccessibleControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setSource(QUrl::fromLocalFile(QStringLiteral(TAVIN_UI_TEST_QML "/AccessibleControls.qml")));
        ASSERT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void set(const char *property, bool value)
    {
        view->rootObject()->setProperty(property, value);
        QTest::qWait(10);
    }

    std::unique_ptr<QQuickView> view;
};

// With no assistive tool on, no item of a window made gets an interface or an
// event watcher of the control set's (nor the connections and timer it
// makes); when one turns on, every item of the window gets them.
TEST_F(AccessibleControls, NothingIsMadeForAnItemUntilAToolTurnsOn)
{
    ASSERT_FALSE(QAccessible::isActive());
    QAccessible::setActive(false);
    const AccessibleStatesCounts before = accessibleStatesCounts();
    QQuickView another;
    another.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    another.setSource(QUrl::fromLocalFile(QStringLiteral(TAVIN_UI_TEST_QML "/AccessibleControls.qml")));
    ASSERT_EQ(another.status(), QQuickView::Ready);
    another.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&another));
    test::drainEvents();
    EXPECT_EQ(accessibleStatesCounts().wrappers, before.wrappers);
    EXPECT_EQ(accessibleStatesCounts().stateEvents, before.stateEvents);

    QAccessible::setActive(true);
    const std::function<int(const QQuickItem *)> items = [&](const QQuickItem *item) {
        int count = 1;
        for (const QQuickItem *child : item->childItems())
            count += items(child);
        return count;
    };
    // The fixture's window was made while a tool was on: only the new one's items are made now.
    EXPECT_GE(accessibleStatesCounts().stateEvents - before.stateEvents, items(another.rootObject()));
    EXPECT_GT(accessibleStatesCounts().wrappers, before.wrappers);
}

TEST_F(AccessibleControls, EachControlHasItsNameRoleAndState)
{
    const auto nodes = accessibleNodes(view.get());
    ASSERT_TRUE(accessibleTreeSound(nodes, "controls"));

    struct Case {
        const char *objectName;
        QAccessible::Role role;
        const char *name;
    };
    for (const Case &c : std::initializer_list<Case>{
             {"topUp", QAccessible::Button, "Top up"},
             {"apply", QAccessible::Button, "Applying..."},
             {"back", QAccessible::Button, "Back"},
             {"autoRenew", QAccessible::CheckBox, "Auto-renewal"},
             {"month", QAccessible::RadioButton, "Month"},
             {"amount", QAccessible::EditableText, "Amount"},
             {"password", QAccessible::EditableText, "Password"},
             {"inner", QAccessible::Button, "Buy Year"},
         }) {
        const test::AccessibleNode *node = nodeOf(nodes, QString::fromLatin1(c.objectName));
        ASSERT_NE(node, nullptr) << c.objectName;
        EXPECT_EQ(node->role, c.role) << node->describe();
        EXPECT_EQ(node->name, QString::fromUtf8(c.name)) << node->describe();
    }
    EXPECT_TRUE(nodeOf(nodes, "autoRenew")->state.checked);
    EXPECT_TRUE(nodeOf(nodes, "month")->state.checked);
    EXPECT_TRUE(reportsDisabled(nodes, "topUp"));
    EXPECT_FALSE(nodeOf(nodes, "topUp")->state.focusable);
    EXPECT_TRUE(reportsDisabled(nodes, "apply", false));
    EXPECT_FALSE(nodeOf(nodes, "apply")->state.busy);
}

TEST_F(AccessibleControls, BusyAndAnAncestorsDisabledFlagReachTheTree)
{
    set("busy", true);
    set("ancestorEnabled", false);
    const auto nodes = accessibleNodes(view.get());
    EXPECT_TRUE(nodeOf(nodes, "apply")->state.busy);
    EXPECT_TRUE(reportsDisabled(nodes, "apply"));
    EXPECT_TRUE(reportsDisabled(nodes, "inner"));

    set("busy", false);
    set("ancestorEnabled", true);
    const auto after = accessibleNodes(view.get());
    EXPECT_FALSE(nodeOf(after, "apply")->state.busy);
    EXPECT_TRUE(reportsDisabled(after, "inner", false));
}

TEST_F(AccessibleControls, TheWalkNamesEveryUnnamedAndRepeatedAction)
{
    set("faults", true);
    const auto result = accessibleTreeSound(accessibleNodes(view.get()), "controls with faults");
    ASSERT_FALSE(result);
    const std::string message = result.message();
    for (const char *fault :
         {"no name: Button '' at unnamed", "same name: Button 'Buy' at buyA and Button 'Buy' at buyB",
          "no name: CheckBox '' at untitled", "no name: EditableText '' at nameless"})
        EXPECT_NE(message.find(fault), std::string::npos) << fault << "\n" << message;
}

// What the accessibility events carry to the platform's bridge (the AT-SPI
// bus): the texts of the text events.
QStringList *sentTexts = nullptr;

void recordTextEvents(QAccessibleEvent *event)
{
    if (!sentTexts)
        return;
    switch (event->type()) {
    case QAccessible::TextInserted:
        *sentTexts << static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
        break;
    case QAccessible::TextRemoved: *sentTexts << static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved(); break;
    case QAccessible::TextUpdated:
        *sentTexts << static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted()
                   << static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved();
        break;
    case QAccessible::ValueChanged:
        *sentTexts << static_cast<QAccessibleValueChangeEvent *>(event)->value().toString();
        break;
    default: break;
    }
}

// A password typed into a field: its accessible text, value and the text
// events give only the mask, one character per typed one, and the field
// keeps its name and reads as a password field.
TEST_F(AccessibleControls, APasswordFieldGivesNoneOfItsText)
{
    QStringList sent;
    sentTexts = &sent;
    QAccessible::installUpdateHandler(recordTextEvents);
    installAccessibleStates(nullptr); // the masking goes on top of the recorder
    QAccessible::setActive(true);
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto *field = view->rootObject()->findChild<QQuickItem *>("password");
    QAccessible::queryAccessibleInterface(field);
    field->forceActiveFocus(Qt::TabFocusReason);
    const QString password = QStringLiteral("K3y Zq7!xj"); // none of the placeholder's letters
    for (const QChar c : password)
        QTest::sendKeyEvent(QTest::Click, view.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    ASSERT_EQ(field->property("text").toString(), password.chopped(1));
    // The events the field sends while a tool listens, through the installed
    // handler as Qt calls it then (the test's display has no accessibility
    // bus: Qt sends no event here).
    {
        const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
        QAccessible::installUpdateHandler(installed);
        ASSERT_NE(installed, recordTextEvents);
        QAccessibleTextInsertEvent inserted(field, 3, password.mid(3, 4));
        installed(&inserted);
        QAccessibleTextRemoveEvent removed(field, 8, password.mid(8));
        installed(&removed);
        QAccessibleTextUpdateEvent updated(field, 0, password.left(2), password.left(3));
        installed(&updated);
        QAccessibleValueChangeEvent value(field, password);
        installed(&value);
    }
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(node, nullptr);
    QAccessibleTextInterface *text = node->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->characterCount(), 9);
    QStringList read{text->text(0, text->characterCount()), node->text(QAccessible::Value),
                     node->text(QAccessible::Description)};
    for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                                QAccessible::LineBoundary, QAccessible::NoBoundary}) {
        for (int offset : {0, 4, 5, 8}) {
            int start = 0;
            int end = 0;
            read << text->textAtOffset(offset, boundary, &start, &end)
                 << text->textBeforeOffset(offset, boundary, &start, &end)
                 << text->textAfterOffset(offset, boundary, &start, &end);
        }
    }
    read << sent;
    QAccessible::installUpdateHandler(nullptr);
    sentTexts = nullptr;
    const QString mask = field->property("passwordCharacter").toString();
    ASSERT_EQ(mask.size(), 1);
    EXPECT_EQ(sent, QStringList({QString(4, mask[0]), QString(2, mask[0]), QString(3, mask[0]), QString(2, mask[0])}));
    EXPECT_EQ(text->text(0, 9), QString(9, mask[0]));
    for (const QString &seen : read) {
        for (const QChar c : password) {
            if (c != QLatin1Char(' ') || seen.contains(QLatin1Char(' ')))
                EXPECT_FALSE(seen.contains(c))
                    << "'" << seen.toStdString() << "' has '" << QString(c).toStdString() << "'";
        }
    }
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Password"));
    EXPECT_TRUE(node->state().passwordEdit);
    EXPECT_EQ(node->role(), QAccessible::EditableText);

    // Shown in clear (a "show password" button), the field reads as typed.
    field->setProperty("echoMode", 0);
    EXPECT_EQ(node->textInterface()->text(0, 9), password.chopped(1));
}

// A one-line field, editable or read-only, gives its text at the caret by
// every boundary, with the caret at the end of its text too (where a filled
// field's caret is as it takes the focus; Qt 6.4's own word there never
// returns), and its attributes as one run over the whole text (a reader that
// reads a line run by run reads nothing of an empty run).
TEST_F(AccessibleControls, AOneLineFieldIsReadWholeAtItsCaret)
{
    auto *field = view->rootObject()->findChild<QQuickItem *>("amount");
    field->setProperty("text", QStringLiteral("easy word.new"));
    struct Case {
        int offset;
        QAccessible::TextBoundaryType boundary;
        const char *at;
        const char *before;
        const char *after;
    };
    const std::initializer_list<Case> cases{
        {13, QAccessible::LineBoundary, "easy word.new", "", ""},
        {0, QAccessible::LineBoundary, "easy word.new", "", ""},
        {13, QAccessible::NoBoundary, "easy word.new", "", ""},
        {13, QAccessible::WordBoundary, "new", ".", ""},
        {0, QAccessible::WordBoundary, "easy", "", " "},
        {6, QAccessible::WordBoundary, "word", " ", "."},
        {13, QAccessible::CharBoundary, "", "w", ""},
        {0, QAccessible::CharBoundary, "e", "", "a"},
    };
    for (const bool readOnly : {false, true}) {
        field->setProperty("readOnly", readOnly);
        QAccessible::setActive(true);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::EditableText) << readOnly;
        QAccessibleTextInterface *text = node->textInterface();
        ASSERT_NE(text, nullptr) << readOnly;
        EXPECT_EQ(text->cursorPosition(), 13);
        for (const Case &c : cases) {
            int start = -2;
            int end = -2;
            const auto where = [&] { return testing::Message() << c.offset << " " << c.boundary << " " << readOnly; };
            EXPECT_EQ(text->textAtOffset(c.offset, c.boundary, &start, &end), QLatin1String(c.at)) << where();
            EXPECT_EQ(text->text(start, end), QLatin1String(c.at)) << where();
            EXPECT_EQ(text->textBeforeOffset(c.offset, c.boundary, &start, &end), QLatin1String(c.before)) << where();
            EXPECT_EQ(text->textAfterOffset(c.offset, c.boundary, &start, &end), QLatin1String(c.after)) << where();
        }
        for (const int offset : {0, 6, 13}) {
            int start = -2;
            int end = -2;
            text->attributes(offset, &start, &end);
            EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 13)) << offset << " " << readOnly;
        }
    }
}

// A chosen chip reads checked from the first look (a tool that starts
// listening once the chip exists), a chip not chosen unchecked, and the
// state follows the choice.
TEST_F(AccessibleControls, AChipIsCheckedExactlyWhileChosen)
{
    QAccessible::setActive(false);
    QAccessible::setActive(true);
    auto *chip = view->rootObject()->findChild<QQuickItem *>("month");
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(chip);
    EXPECT_TRUE(node->state().checkable);
    EXPECT_TRUE(node->state().checked);
    chip->setProperty("chosen", false);
    EXPECT_FALSE(node->state().checked);
    chip->setProperty("chosen", true);
    EXPECT_TRUE(node->state().checked);
}

// A painted choice that says its state only through `accessibleChecked`
// (a location row, a routing tile) reads checked exactly while chosen.
TEST_F(AccessibleControls, AChoiceReadsItsOwnCheckedState)
{
    QAccessible::setActive(true);
    QQuickItem *tile = view->rootObject()->findChild<QQuickItem *>("tile");
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(tile);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->state().checkable);
    EXPECT_TRUE(node->state().checked);
    view->rootObject()->setProperty("tileChosen", false);
    EXPECT_FALSE(node->state().checked);
}

// Press and Toggle act as a tap would: not at all on a disabled button, and a
// checkable control without an activate() of its own changes its state.
TEST_F(AccessibleControls, PressActsAsATapWould)
{
    QAccessible::setActive(true);
    const auto child = [&](const char *name) { return view->rootObject()->findChild<QQuickItem *>(name); };
    QAccessibleInterface *topUp = QAccessible::queryAccessibleInterface(child("topUp"));
    topUp->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    test::drainEvents();
    EXPECT_EQ(view->rootObject()->property("topUpClicks").toInt(), 0);

    QAccessibleInterface *remember = QAccessible::queryAccessibleInterface(child("remember"));
    for (const QString &action :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        const bool before = child("remember")->property("checked").toBool();
        ASSERT_TRUE(remember->actionInterface()->actionNames().contains(action)) << action.toStdString();
        remember->actionInterface()->doAction(action);
        EXPECT_NE(child("remember")->property("checked").toBool(), before) << action.toStdString();
        EXPECT_NE(remember->state().checked, before);
    }
}

} // namespace
} // namespace tavin
