#pragma once

// Turns the chunks read from a child's output into text lines. A line ends at
// LF, CRLF or a lone CR; a CRLF split between two chunks counts once, and a
// UTF-8 sequence split between chunks is decoded whole.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace tavin {

class Utf8LineSplitter {
public:
    // The lines completed by this chunk.
    QStringList feed(const QByteArray &chunk);
    // At the end of the stream: the unterminated last line, if any.
    QStringList finish();

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_pending;
    bool m_skipLineFeed = false;
};

} // namespace tavin
