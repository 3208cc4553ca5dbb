#pragma once

// What an accessibility client can read of a password field: every text its
// node and the nodes under it give (name, value, description, the text and
// value interfaces), the inner text inputs' nodes included. A password typed
// into the field must be in none of them.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QQuickItem>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tavin::test {

inline QStringList accessibleTextsOf(QQuickItem *field)
{
    QAccessible::setActive(true);
    QStringList texts;
    const std::function<void(QAccessibleInterface *)> read = [&](QAccessibleInterface *node) {
        if (!node || !node->isValid())
            return;
        for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
            texts << node->text(kind);
        if (QAccessibleTextInterface *text = node->textInterface()) {
            texts << text->text(0, text->characterCount());
            int start = 0;
            int end = 0;
            texts << text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
        }
        if (QAccessibleValueInterface *value = node->valueInterface())
            texts << value->currentValue().toString();
        for (int i = 0; i < node->childCount(); ++i)
            read(node->child(i));
    };
    read(QAccessible::queryAccessibleInterface(field));
    for (QQuickItem *input : field->findChildren<QQuickItem *>()) {
        if (input->inherits("QQuickTextInput"))
            read(QAccessible::queryAccessibleInterface(input));
    }
    return texts;
}

// Types `secret` into the field (focused from the keyboard) and checks that
// no accessible text carries it or a telling part of it.
inline ::testing::AssertionResult typedPasswordStaysHidden(QWindow *window, QQuickItem *field, const QString &secret)
{
    if (!field)
        return ::testing::AssertionFailure() << "no such field";
    QQuickItem *input = field;
    for (QQuickItem *child : field->findChildren<QQuickItem *>()) {
        if (child->inherits("QQuickTextInput")) {
            input = child;
            break;
        }
    }
    input->forceActiveFocus(Qt::TabFocusReason);
    // Whatever the field holds goes first.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    for (const QChar c : secret)
        QTest::keyClick(window, c.toLatin1());
    QTest::qWaitFor([&] { return input->property("text").toString() == secret; }, 15000);
    if (input->property("text").toString() != secret)
        return ::testing::AssertionFailure()
            << "the field holds " << input->property("text").toString().size() << " characters, not the password";
    const QString part = secret.left(secret.size() / 2);
    for (const QString &text : accessibleTextsOf(field)) {
        if (text.contains(secret) || text.contains(part))
            return ::testing::AssertionFailure() << "an accessible text reads \"" << text.toStdString() << "\"";
    }
    return ::testing::AssertionSuccess();
}

} // namespace tavin::test
