#pragma once

// The text interface of a text field as a screen reader reads it.
// - FieldText, a one-line field (TextInput), editable or read-only: its
//   text whole as the line at any offset, and its words and characters, at
//   the end too, where a filled field's caret is (Qt 6.4's own boundaries
//   never return from the word at the end of the text);
// - MaskedText, a password field: the mask, one character per typed one, and
//   no word or line boundaries inside it.
// Both give the whole text as one run of attributes, as a screen reader that
// reads a line run by run needs.

#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickItem>

namespace tavin::accessible {

// What both read through: the field's own interface (Qt gives every one-line
// field one), with the text and its units their own.
class FieldTextBase : public QAccessibleTextInterface {
public:
    FieldTextBase(QQuickItem *field, QAccessibleTextInterface *inner) : m_field(field), m_inner(inner) {}

    void selection(int index, int *start, int *end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int *start, int *end) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return unit(offset, boundary, start, end, Side::Before);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return unit(offset, boundary, start, end, Side::After);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return unit(offset, boundary, start, end, Side::At);
    }

protected:
    enum class Side { Before, At, After };
    // The unit of `boundary` at `offset`, or the one before or after it.
    virtual QString unit(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end, Side side) const = 0;

    // The text as the field holds it.
    QString content() const;

    QPointer<QQuickItem> m_field;
    QAccessibleTextInterface *m_inner;
};

class FieldText : public FieldTextBase {
public:
    using FieldTextBase::FieldTextBase;

    QString text(int start, int end) const override;

private:
    QString unit(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end, Side side) const override;
    // The unit of `boundary` around `offset` ([start, end) in `text`); at the
    // end of the text, the last one.
    static std::pair<int, int> unitAt(const QString &text, int offset, QAccessible::TextBoundaryType boundary);
};

class MaskedText : public FieldTextBase {
public:
    using FieldTextBase::FieldTextBase;

    QString text(int start, int end) const override;

private:
    QString unit(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end, Side side) const override;
};

} // namespace tavin::accessible
