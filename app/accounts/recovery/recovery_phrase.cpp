/*
 * Turns free text into recovery phrases, checks them against the word list, lays them out for
 * display and draws new ones. Display, the cells and pasted edits share one normaliser, while
 * validation splits on white space by itself and is stricter. Normalising does not consult the
 * list, so its result can still be invalid.
 */
#include "accounts/recovery/recovery_phrase.h"

#include <QRegularExpression>
#include <QSet>

namespace tavin {

namespace {

constexpr const char *kWords[] = {
#include "accounts/recovery/data/recovery_words.inc"
};
// The generator masks its draw with kRecoveryWordCount - 1: a shorter list would be indexed past
// its end, a longer one would have words that are not drawn.
static_assert(std::size(kWords) == kRecoveryWordCount);

const QSet<QString> &wordSet()
{
    static const QSet<QString> set(recoveryWords().cbegin(), recoveryWords().cend());
    return set;
}

// Digits and punctuation end a run, so "1. Abandon  2. lend" gives "abandon" and "lend", and a
// copied numbered phrase can be pasted back.
QStringList letterRuns(const QString &text)
{
    QStringList runs;
    QString current;
    for (const QChar c : text.toLower()) {
        if (c >= u'a' && c <= u'z') {
            current.append(c);
        } else if (!current.isEmpty()) {
            runs.append(current);
            current.clear();
        }
    }
    // Text that ends in a letter has no separator after it to flush the last run.
    if (!current.isEmpty())
        runs.append(current);
    return runs;
}

} // namespace

const QStringList &recoveryWords()
{
    static const QStringList words = [] {
        QStringList list;
        list.reserve(kRecoveryWordCount);
        for (const char *word : kWords)
            list.append(QString::fromLatin1(word));
        return list;
    }();
    return words;
}

bool isRecoveryWord(const QString &word) { return wordSet().contains(word); }

QString normalizeRecoveryPhrase(const QString &text)
{
    QStringList runs = letterRuns(text);
    if (runs.size() > kRecoveryPhraseLength)
        runs = runs.mid(runs.size() - kRecoveryPhraseLength);
    return runs.join(u' ');
}

bool isValidRecoveryPhrase(const QString &text)
{
    // Numbering is not stripped here: twelve words written as "1. abandon" split into 24 parts and
    // fail the count.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList parts = text.trimmed().toLower().split(whitespace, Qt::SkipEmptyParts);
    if (parts.size() != kRecoveryPhraseLength)
        return false;
    for (const QString &part : parts) {
        if (!isRecoveryWord(part))
            return false;
    }
    return true;
}

QString formatRecoveryPhraseForDisplay(const QString &text)
{
    const QString normalized = normalizeRecoveryPhrase(text);
    if (normalized.isEmpty())
        return QString();
    const QStringList words = normalized.split(u' ');
    QStringList lines;
    // With i = 2 the line reads "3. w3  4. w4"; an odd count leaves the last word alone on its
    // line.
    for (int i = 0; i < words.size(); i += 2) {
        QString line = QStringLiteral("%1. %2").arg(i + 1).arg(words[i]);
        if (i + 1 < words.size())
            line += QStringLiteral("  %1. %2").arg(i + 2).arg(words[i + 1]);
        lines.append(line);
    }
    return lines.join(u'\n');
}

QString RecoveryPhraseCells::collect()
{
    const QString collected = normalizeRecoveryPhrase(cells.join(u' '));
    if (collected.isEmpty())
        return normalizeRecoveryPhrase(phraseText);
    phraseText = collected;
    return collected;
}

void RecoveryPhraseCells::apply(const QString &text)
{
    phraseText = normalizeRecoveryPhrase(text);
    const QStringList words = phraseText.isEmpty() ? QStringList() : phraseText.split(u' ');
    for (int i = 0; i < kRecoveryPhraseLength; ++i)
        cells[i] = i < words.size() ? words[i] : QString();
}

void RecoveryPhraseCells::wordChanged(int index, const QString &text)
{
    if (index < 0 || index >= kRecoveryPhraseLength)
        return;
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    // Trimming first keeps one word with a trailing space a plain edit, stored raw. Five words
    // pasted at index 10 fill cells 10 and 11.
    if (text.trimmed().contains(whitespace)) {
        const QString normalized = normalizeRecoveryPhrase(text);
        const QStringList words = normalized.isEmpty() ? QStringList() : normalized.split(u' ');
        for (int k = 0; k < words.size() && index + k < kRecoveryPhraseLength; ++k)
            cells[index + k] = words[k];
    } else {
        cells[index] = text;
    }
    collect();
}

QString RecoveryPhraseService::generateRecoveryPhrase()
{
    QStringList words;
    for (int i = 0; i < kRecoveryPhraseLength; ++i) {
        const QByteArray draw = m_random.bytes(2);
        // The casts stop a signed char from smearing its sign bit over the number. Bytes 0x05 and
        // 0x03 give 1283, and the mask leaves index 259.
        const int value = (static_cast<unsigned char>(draw[0]) << 8) | static_cast<unsigned char>(draw[1]);
        words.append(recoveryWords()[value & (kRecoveryWordCount - 1)]);
    }
    return words.join(u' ');
}

} // namespace tavin
