#pragma once

// The recovery phrase: 12 words of a fixed list of 1024 (the first 1024 of
// the BIP-39 English list), lower case, single spaces; words may repeat.

#include "accounts/recovery/secure_random.h"

#include <QString>
#include <QStringList>

namespace tavin {

inline constexpr int kRecoveryWordCount = 1024;
inline constexpr int kRecoveryPhraseLength = 12;

// The list in order (index 0 "abandon", 1023 "lend").
const QStringList &recoveryWords();
bool isRecoveryWord(const QString &word);

// Lower case; every maximal run of the letters a to z is a word, anything
// else only separates; more than 12 words keep the last 12.
QString normalizeRecoveryPhrase(const QString &text);
// Exactly 12 whitespace-separated parts (after trimming and lower-casing),
// each a word of the list. No other normalisation.
bool isValidRecoveryPhrase(const QString &text);
// "1. w1  2. w2" per line, six lines for 12 words, of the normalised phrase.
QString formatRecoveryPhraseForDisplay(const QString &text);

// The sign-in form's 12 word cells and the phrase text it submits.
struct RecoveryPhraseCells {
    QStringList cells = QStringList(kRecoveryPhraseLength, QString());
    QString phraseText;

    // The cells joined and normalised, stored as the phrase text when not
    // empty; with every cell empty the normalised phrase text, untouched.
    QString collect();
    // Normalised into the phrase text and spread over the cells (the rest emptied).
    void apply(const QString &text);
    // An edit of one cell: a text with white space inside is a pasted phrase
    // spread from this cell on (words past the last cell dropped); then the
    // phrase text follows the cells.
    void wordChanged(int index, const QString &text);
};

class RecoveryPhraseService {
public:
    explicit RecoveryPhraseService(SecureRandom &random = SecureRandom::system()) : m_random(random) {}

    // 12 draws; each reads two random bytes as a big-endian 16-bit number and
    // keeps its low 10 bits (1024 divides 65536, so nothing is rejected).
    QString generateRecoveryPhrase();

private:
    SecureRandom &m_random;
};

} // namespace tavin
