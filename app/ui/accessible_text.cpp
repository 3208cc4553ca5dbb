#include "ui/accessible_text.h"

#include "ui/accessible_traits.h"

#include <QTextBoundaryFinder>

#include <utility>

namespace tavin::accessible {

void FieldTextBase::selection(int index, int *start, int *end) const { m_inner->selection(index, start, end); }
int FieldTextBase::selectionCount() const { return m_inner->selectionCount(); }
void FieldTextBase::addSelection(int start, int end) { m_inner->addSelection(start, end); }
void FieldTextBase::removeSelection(int index) { m_inner->removeSelection(index); }
void FieldTextBase::setSelection(int index, int start, int end) { m_inner->setSelection(index, start, end); }
int FieldTextBase::cursorPosition() const { return m_inner->cursorPosition(); }
void FieldTextBase::setCursorPosition(int position) { m_inner->setCursorPosition(position); }
int FieldTextBase::characterCount() const { return m_inner->characterCount(); }
QRect FieldTextBase::characterRect(int offset) const { return m_inner->characterRect(offset); }
int FieldTextBase::offsetAtPoint(const QPoint &point) const { return m_inner->offsetAtPoint(point); }
void FieldTextBase::scrollToSubstring(int start, int end) { m_inner->scrollToSubstring(start, end); }

// One run of attributes over the whole text (a field has one style). Qt 6.4
// answers an empty run at 0 for every offset, and a screen reader that reads
// a line run by run (Orca does, for the line's languages) then reads none of
// it.
QString FieldTextBase::attributes(int offset, int *start, int *end) const
{
    const int count = characterCount();
    const QString found = m_inner->attributes(offset, start, end);
    if (offset < 0 || offset > count) {
        *start = *end = -1;
        return {};
    }
    *start = 0;
    *end = count;
    return found;
}

QString FieldTextBase::content() const { return m_field ? m_field->property("text").toString() : QString(); }

QString FieldText::text(int start, int end) const
{
    const QString all = content();
    start = qBound(0, start, int(all.size()));
    end = qBound(start, end, int(all.size()));
    return all.mid(start, end - start);
}

std::pair<int, int> FieldText::unitAt(const QString &text, int offset, QAccessible::TextBoundaryType boundary)
{
    const int count = int(text.size());
    QTextBoundaryFinder::BoundaryType type = QTextBoundaryFinder::Grapheme;
    switch (boundary) {
    case QAccessible::CharBoundary:
        if (offset >= count)
            return {count, count};
        break;
    case QAccessible::WordBoundary: type = QTextBoundaryFinder::Word; break;
    case QAccessible::SentenceBoundary: type = QTextBoundaryFinder::Sentence; break;
    // One line, whatever the width.
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::NoBoundary: return {0, count};
    }
    if (count == 0)
        return {0, 0};
    // At the end (a filled field's caret): the unit just before it.
    offset = qMin(offset, count - 1);
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    const int start = finder.isAtBoundary() ? offset : int(finder.toPreviousBoundary());
    finder.setPosition(offset);
    const int end = int(finder.toNextBoundary());
    return {qMax(0, start), end < 0 ? count : end};
}

QString FieldText::unit(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end, Side side) const
{
    const QString all = content();
    const int count = int(all.size());
    // A one-line field has no line, paragraph or whole before or after its one.
    const bool whole = boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary
        || boundary == QAccessible::NoBoundary;
    if (offset < 0 || offset > count) {
        *start = *end = -1;
        return {};
    }
    int at = offset;
    if (side == Side::Before) {
        const int first = unitAt(all, offset, boundary).first;
        if (first <= 0 || whole) {
            *start = *end = offset;
            return {};
        }
        at = first - 1;
    } else if (side == Side::After) {
        const int next = unitAt(all, offset, boundary).second;
        if (next >= count || whole) {
            *start = *end = count;
            return {};
        }
        at = next;
    }
    std::tie(*start, *end) = unitAt(all, at, boundary);
    return all.mid(*start, *end - *start);
}

QString MaskedText::text(int start, int end) const
{
    const int count = characterCount();
    start = qBound(0, start, count);
    end = qBound(start, end, count);
    return masked(m_field, end - start);
}

// One mask character at `offset`; for any longer unit the whole mask (a word
// boundary would tell where the password has its spaces), of which there is
// none before or after.
QString MaskedText::unit(int offset, QAccessible::TextBoundaryType boundary, int *start, int *end, Side side) const
{
    const bool beside = side != Side::At;
    if (side == Side::Before)
        --offset;
    else if (side == Side::After)
        ++offset;
    const int count = characterCount();
    if (boundary == QAccessible::CharBoundary && offset >= 0 && offset < count) {
        *start = offset;
        *end = offset + 1;
        return masked(m_field, 1);
    }
    if (boundary != QAccessible::CharBoundary && !beside) {
        *start = 0;
        *end = count;
        return masked(m_field, count);
    }
    *start = *end = -1;
    return {};
}

} // namespace tavin::accessible
