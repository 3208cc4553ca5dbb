// The control set as an assistive tool reads it (the window's accessible
// tree, in process): names, roles and the disabled, busy and checked states,
// and the walk's own checks on a window with the mistakes they must catch.
#include "common/accessibility_walk.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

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

} // namespace
} // namespace tavin
