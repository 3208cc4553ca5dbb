/*
 * Puts a right-to-left mark before mixed label texts. TextDirection attaches one ParagraphMark per
 * label, connects it to the text's notify signal and applies it at once; each later change runs
 * the same check.
 */
#include "ui/text_direction.h"

#include "settings/app_localizations.h"

#include <QMetaMethod>

namespace tavin {

namespace {

constexpr QChar rightToLeftMark(0x200F);

} // namespace

void ParagraphMark::apply()
{
    if (!currentAppLocalizations().isRightToLeft())
        return;
    const QString text = m_label->property("text").toString();
    const QString shown = rightToLeftParagraph(text);
    // This write can trigger apply again; the text then starts with the mark and comes back
    // unchanged, which ends the cycle.
    if (shown != text)
        m_label->setProperty("text", shown);
}

QString rightToLeftParagraph(const QString &text)
{
    bool leftToRightFirst = false;
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        const bool rightToLeft = direction == QChar::DirR || direction == QChar::DirAL;
        if (!leftToRightFirst) {
            if (rightToLeft || c == rightToLeftMark)
                return text;
            // Digits, spaces and punctuation have no strong direction, so the search for the first
            // strong letter passes over them.
            leftToRightFirst = direction == QChar::DirL;
        } else if (rightToLeft) {
            return rightToLeftMark + text;
        }
    }
    return text;
}

void TextDirection::follow(QQuickItem *label) const
{
    if (!label || label->findChild<ParagraphMark *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    const int index = label->metaObject()->indexOfProperty("text");
    if (index < 0)
        return;
    auto *mark = new ParagraphMark(label);
    const QMetaMethod changed = label->metaObject()->property(index).notifySignal();
    static const QMetaMethod apply =
        ParagraphMark::staticMetaObject.method(ParagraphMark::staticMetaObject.indexOfSlot("apply()"));
    QObject::connect(label, changed, mark, apply);
    mark->apply();
}

} // namespace tavin
