#pragma once

// Qt Quick's own interface of an item, with what accessible_states.h lists
// put over it. The inner interface stays registered in Qt's cache (the
// factory makes it by a nested query) and is deleted with this one.

#include "ui/accessible_text.h"

#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickItem>

#include <memory>

namespace tavin::accessible {

class StatefulItem : public QAccessibleInterface, public QAccessibleActionInterface, public QAccessibleValueInterface {
public:
    StatefulItem(QQuickItem *item, QAccessibleInterface *inner);
    ~StatefulItem() override;

    bool isValid() const override { return m_item && m_inner->isValid(); }
    QObject *object() const override { return m_item; }
    QWindow *window() const override { return m_inner->window(); }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return m_inner->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_inner->parent(); }
    QAccessibleInterface *child(int index) const override { return m_inner->child(index); }
    int childCount() const override { return m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_inner->indexOfChild(child); }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override { m_inner->setText(t, text); }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override;
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    // The inner actions, each once ("Press" comes from the role and again
    // from an Accessible.onPressAction handler); none while covered.
    QStringList actionNames() const override;
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &name) const override;

    // An item's own value, 0 to 100 (Qt Quick 6.4 gives an item of the
    // progress bar role none); read only.
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QAccessibleActionInterface *innerActions() const
    {
        return static_cast<QAccessibleActionInterface *>(m_inner->interface_cast(QAccessible::ActionInterface));
    }
    QAccessibleTextInterface *innerText() const
    {
        return static_cast<QAccessibleTextInterface *>(m_inner->interface_cast(QAccessible::TextInterface));
    }

    QPointer<QQuickItem> m_item;
    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
    // Made when first asked for; a field's echo mode may change.
    std::unique_ptr<MaskedText> m_masked;
    std::unique_ptr<FieldText> m_fieldText;
};

} // namespace tavin::accessible
