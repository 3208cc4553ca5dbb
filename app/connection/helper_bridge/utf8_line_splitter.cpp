/*
 * Decodes byte chunks and cuts them into lines, carrying incomplete characters and unfinished
 * lines over to the next feed().
 */
#include "connection/helper_bridge/utf8_line_splitter.h"

namespace tavin {

QStringList Utf8LineSplitter::feed(const QByteArray &chunk)
{
    const QString text = m_decoder.decode(chunk);
    QStringList lines;
    for (const QChar c : text) {
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (c == u'\n')
                continue;
        }
        if (c == u'\n' || c == u'\r') {
            lines.append(m_pending);
            m_pending.clear();
            // The flag outlives the chunk, so "a\r" followed by "\nb" yields "a" and no extra
            // empty line.
            m_skipLineFeed = c == u'\r';
            continue;
        }
        m_pending.append(c);
    }
    return lines;
}

QStringList Utf8LineSplitter::finish()
{
    m_pending.append(m_decoder.decode(QByteArray()));
    QStringList lines;
    if (!m_pending.isEmpty())
        lines.append(m_pending);
    m_pending.clear();
    m_skipLineFeed = false;
    return lines;
}

} // namespace tavin
