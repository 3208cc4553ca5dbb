// The recovery phrase and the encrypted backup file, with Python's standard
// library as an independent reader and writer of the format.
#include "common/hostile_files.h"
#include "common/run_sync.h"

#include "accounts/recovery/recovery_backup.h"
#include "accounts/recovery/recovery_phrase.h"
#include "core/async.h"
#include "core/json_readers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <gtest/gtest.h>

#include <deque>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// Twelve list words in plain lowercase ASCII, so the character count equals the UTF-8 byte count.
// FileFormat relies on that when it compares the ciphertext length with the phrase length.
const QString kPhrase =
    QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access accident");
// Carries no outer whitespace, so a test that adds spaces around it and still gets the phrase back
// shows that the service trims.
const QString kPassword = QStringLiteral("backup-password-1");

// Feeds known bytes to the phrase generator, so that the words drawn can be worked out by hand.
class ScriptedRandom : public SecureRandom {
public:
    explicit ScriptedRandom(QByteArray script) : m_script(std::move(script)) {}
    QByteArray bytes(int count) override
    {
        // Each request takes its bytes off the front of the script. QByteArray::left returns what
        // is left when the script runs short, so a script has to cover every draw: twelve words at
        // two bytes each need 24 bytes.
        const QByteArray out = m_script.left(count);
        m_script.remove(0, count);
        return out;
    }

private:
    QByteArray m_script;
};

// Stands in for the file dialogs: it answers at once with preset paths and records what the
// service asked for. The service keeps using this object, so a test may change the paths between
// calls, and the object has to outlive the service.
class ScriptedDialogs : public BackupFileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override
    {
        suggested = suggestedName;
        // A copy: QCoro's return_value moves from what it is given.
        std::optional<QString> path = savePath;
        co_return path;
    }
    QCoro::Task<std::optional<QString>> pickBackupFile(QString filterName, QString mimeType,
                                                       QStringList patterns) override
    {
        // Joins the three arguments into one string, so a single comparison covers the label, the
        // MIME type and the patterns with their order.
        filter = filterName + QLatin1Char('|') + mimeType + QLatin1Char('|') + patterns.join(u',');
        std::optional<QString> path = openPath;
        co_return path;
    }
    // An unset path plays the user closing the dialog. An export then ends in
    // BackupSaveCancelledException and an import returns nullopt.
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    QString suggested;
    QString filter;
};

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    // SHA-256 gives 32 bytes, so the buffer fits exactly; HMAC writes the real length into length.
    // The returned QByteArray copies the bytes, so nothing points at the stack buffer afterwards.
    unsigned char out[32];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), key.size(), reinterpret_cast<const unsigned char *>(data.constData()),
         data.size(), out, &length);
    return QByteArray(reinterpret_cast<const char *>(out), length);
}

// A file made from the primitives, so fields can be shaped freely.
Json craftedBackup(const QByteArray &plaintext, int iterations, QByteArray salt, QByteArray nonce)
{
    // No length or content checks here: a 15-byte salt or an 11-word text still gets a matching
    // tag. A refusal of such a file then comes from the reader's own checks and not from a broken
    // tag.
    const BackupKeys keys = deriveBackupKeys(kPassword, salt, iterations);
    // The cipher is an XOR with a keystream, so the same call encrypts and decrypts, and the
    // ciphertext is as long as the plaintext.
    const QByteArray ciphertext = backupKeystreamXor(keys.encryptionKey, nonce, plaintext);
    Json file = Json::object();
    file["schema"] = "tavin-seed-backup/v1";
    file["kdf"] = "pbkdf2-hmac-sha256";
    file["iterations"] = iterations;
    file["salt"] = salt.toBase64().toStdString();
    file["nonce"] = nonce.toBase64().toStdString();
    file["ciphertext"] = ciphertext.toBase64().toStdString();
    // The tag is made with the second derived key over the iteration count, salt, nonce and
    // ciphertext. The kdf field is not handed to backupMacInput, which is why the table can change
    // it and still expect the phrase.
    file["mac"] = hmac(keys.macKey, backupMacInput(iterations, salt, nonce, ciphertext)).toBase64().toStdString();
    return file;
}

// "ok: <phrase>", "passphrase" or "format: <message>".
std::string outcomeOf(const QString &json, const QString &password = kPassword)
{
    // Turns the result or the exception into one string, so the table can hold its expectations as
    // plain text. An exception of another type passes through and fails the test.
    try {
        return "ok: " + decryptRecoveryBackup(password, json).toStdString();
    } catch (const BackupPassphraseException &) {
        return "passphrase";
    } catch (const FormatException &error) {
        return "format: " + error.message().toStdString();
    }
}

std::string flipFirstByte(const std::string &base64)
{
    // Works on the decoded bytes, so the result is still valid base64 of the same length. The file
    // then passes the format checks, and the changed bit has to be caught by the tag. The input
    // must decode to at least one byte.
    QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(base64));
    bytes[0] = static_cast<char>(bytes[0] ^ 1);
    return bytes.toBase64().toStdString();
}

QString runPython(const QStringList &arguments)
{
    QProcess python;
    // The script path is a macro set by the build. The arguments go to the process as a list
    // without a shell, so the spaces inside the phrase need no quoting.
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(TAVIN_BACKUP_INTEROP)} + arguments);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a QString.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Trimming drops the newline that ends the printed text, so callers can compare with the bare
    // phrase.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

QString readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// ---- Phrase ----

TEST(RecoveryPhrase, WordList)
{
    const auto &words = recoveryWords();
    // 1024 is 2 to the power of 10, so ten random bits name one word with no remainder and no
    // bias. The check is an ASSERT because first() and last() below need a list that is not empty.
    ASSERT_EQ(words.size(), 1024);
    EXPECT_EQ(words.first(), QString("abandon"));
    EXPECT_EQ(words.last(), QString("lend"));
    EXPECT_TRUE(isRecoveryWord(QStringLiteral("lemon")));
    EXPECT_FALSE(isRecoveryWord(QStringLiteral("lens")));
    QByteArray lines;
    for (const QString &word : words)
        lines += word.toLatin1() + '\n';
    // Hashes the words in order, each followed by a newline. One changed, moved or missing word
    // gives another digest, so the whole list is pinned. Changing the list would alter which words
    // the random bytes name.
    EXPECT_EQ(QCryptographicHash::hash(lines, QCryptographicHash::Sha256).toHex(),
              QByteArray("5fcab4999ba7a7197c4047ae71c1a6eb06ac573f7379defcfc01e11cec607ee3"));
}

TEST(RecoveryPhrase, NormaliseValidateDisplay)
{
    EXPECT_EQ(normalizeRecoveryPhrase(QStringLiteral("ABANDON, ability;able")), QString("abandon ability able"));
    // Thirteen words go in and the last twelve stay, so stray text before a phrase is dropped.
    EXPECT_EQ(normalizeRecoveryPhrase(QStringLiteral("zoo ") + kPhrase), kPhrase);
    EXPECT_EQ(normalizeRecoveryPhrase(QStringLiteral("  \n")), QString());
    // Letters outside a to z only separate.
    EXPECT_EQ(normalizeRecoveryPhrase(QStringLiteral("abañdon 12able")), QString("aba don able"));

    // Validation forgives case and any run of whitespace, and nothing else in the cases below.
    EXPECT_TRUE(isValidRecoveryPhrase(kPhrase.toUpper()));
    EXPECT_TRUE(isValidRecoveryPhrase(QStringLiteral("  Abandon\tability  able about above absent absorb abstract "
                                                     "absurd abuse access accident\n")));
    EXPECT_FALSE(isValidRecoveryPhrase(kPhrase.section(u' ', 0, 10)));
    // Thirteen words are refused although normalising would cut them down to twelve valid ones, so
    // the count is checked on the full input.
    EXPECT_FALSE(isValidRecoveryPhrase(kPhrase + QStringLiteral(" able")));
    EXPECT_FALSE(isValidRecoveryPhrase(kPhrase.section(u' ', 0, 10) + QStringLiteral(" lens")));
    // The comma makes this invalid even though normalising would accept it. Validation is the
    // stricter of the two.
    EXPECT_FALSE(isValidRecoveryPhrase(QStringLiteral("abandon, ") + kPhrase.section(u' ', 1)));

    const QString display = formatRecoveryPhraseForDisplay(kPhrase);
    const QStringList lines = display.split(u'\n');
    // Twelve words at two to a line make six lines.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.first(), QString("1. abandon  2. ability"));
    EXPECT_EQ(lines.last(), QString("11. access  12. accident"));
    // The numbered form pasted back reads as the phrase.
    EXPECT_EQ(normalizeRecoveryPhrase(display), kPhrase);
    // An odd number of words leaves a single word on the last line.
    EXPECT_EQ(formatRecoveryPhraseForDisplay(QStringLiteral("abandon ability able")),
              QString("1. abandon  2. ability\n3. able"));
}

TEST(RecoveryPhrase, DrawsTheWordsTheRandomBytesName)
{
    // Big-endian 16-bit draws, low 10 bits: 0, 1, 1023, 0x0400 -> 0, 0x7fff -> 1023, ...
    const QByteArray script = QByteArray::fromHex("0000"
                                                  "0401"
                                                  "ffff"
                                                  "0400"
                                                  "7fff"
                                                  "0002"
                                                  "fc03"
                                                  "0200"
                                                  "83ff"
                                                  "0001"
                                                  "0000"
                                                  "03fe");
    // Twelve 16-bit draws use up the 24 scripted bytes. The top six bits are dropped: 0xfc03 gives
    // 3 and 0x83ff gives 1023.
    ScriptedRandom random(script);
    const QString phrase = RecoveryPhraseService(random).generateRecoveryPhrase();
    const auto &w = recoveryWords();
    // Words 0 and 1023 come up three times each, so repeats are kept and not drawn again. Skipping
    // repeats would shift all later words against the script.
    const QStringList expected = {w[0], w[1], w[1023], w[0], w[1023], w[2], w[3], w[512], w[1023], w[1], w[0], w[1022]};
    EXPECT_EQ(phrase, expected.join(u' '));

    const QString drawn = RecoveryPhraseService().generateRecoveryPhrase();
    EXPECT_TRUE(isValidRecoveryPhrase(drawn));
    // Twelve words of ten bits make 120 bits, so two even draws are equal with a chance of about 1
    // in 2^120, and a match means the source repeats itself.
    EXPECT_NE(drawn, RecoveryPhraseService().generateRecoveryPhrase());
}

TEST(RecoveryPhrase, WordCells)
{
    RecoveryPhraseCells form;
    // The numbered display form pasted into the first cell fills all twelve.
    form.wordChanged(0, formatRecoveryPhraseForDisplay(kPhrase));
    EXPECT_EQ(form.cells, kPhrase.split(u' '));
    EXPECT_EQ(form.phraseText, kPhrase);

    // Twelve words pasted into cell 5: cells 5 to 12 get the first eight.
    RecoveryPhraseCells fifth;
    fifth.wordChanged(4, kPhrase);
    EXPECT_EQ(fifth.cells.mid(0, 4), QStringList(4, QString()));
    // Words nine to twelve find no cell and are dropped; they do not wrap round to the first
    // cells.
    EXPECT_EQ(fifth.cells.mid(4), kPhrase.split(u' ').mid(0, 8));

    // One typed word changes only its cell; the phrase text follows.
    form.wordChanged(2, QStringLiteral("Lemon"));
    // The cell keeps what the user typed, capital included, while the phrase text holds the
    // normalised form.
    EXPECT_EQ(form.cells[2], QString("Lemon"));
    EXPECT_EQ(form.cells[3], QString("about"));
    EXPECT_EQ(form.phraseText.split(u' ')[2], QString("lemon"));

    // All cells empty: the phrase text is returned as it was, normalised.
    RecoveryPhraseCells empty;
    empty.phraseText = QStringLiteral("Abandon  ability");
    EXPECT_EQ(empty.collect(), QString("abandon ability"));
    // collect() gives back the normalised text without writing it into phraseText.
    EXPECT_EQ(empty.phraseText, QString("Abandon  ability"));

    // Fourteen words: the last twelve are kept, so "zoo" and "abandon" fall off the front and the
    // cells start at "ability".
    empty.apply(QStringLiteral("zoo ") + kPhrase + QStringLiteral(" extra"));
    EXPECT_EQ(empty.cells.first(), QString("ability"));
    EXPECT_EQ(empty.cells.last(), QString("extra"));
    // A shorter phrase clears the cells it does not reach, so no word of the previous one stays
    // behind.
    empty.apply(QStringLiteral("abandon"));
    EXPECT_EQ(empty.cells[0], QString("abandon"));
    EXPECT_EQ(empty.cells[1], QString());
}

// ---- Backup file ----

TEST(RecoveryBackup, FileFormat)
{
    // The phrase goes in as capitals and comes back in lowercase below, so it is normalised before
    // it is encrypted. The low count of 1000 keeps the key derivation short.
    const QString json = encryptRecoveryBackup(QStringLiteral("  ") + kPassword, kPhrase.toUpper(), 1000);
    const Json file = Json::parse(json.toStdString());
    std::vector<std::string> keys;
    for (const auto &item : file.items())
        keys.push_back(item.key());
    // Compares the order as well as the names, which works because Json keeps its keys in the
    // order of insertion.
    EXPECT_EQ(keys, (std::vector<std::string>{"schema", "kdf", "iterations", "salt", "nonce", "ciphertext", "mac"}));
    EXPECT_FALSE(json.contains(u' '));
    // Base64 turns each started group of 3 bytes into 4 characters: a 16-byte salt or nonce gives
    // 24, and the 32-byte tag gives 44.
    EXPECT_EQ(file["salt"].get<std::string>().size(), 24u);
    EXPECT_EQ(file["nonce"].get<std::string>().size(), 24u);
    EXPECT_EQ(file["mac"].get<std::string>().size(), 44u);
    EXPECT_NE(file["salt"], file["nonce"]);
    // The keystream cipher adds no padding, so the decoded ciphertext has exactly one byte for
    // each character of the phrase.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(file["ciphertext"].get<std::string>())).size(),
              kPhrase.size());
    EXPECT_EQ(outcomeOf(json, QStringLiteral("  ") + kPassword), "ok: " + kPhrase.toStdString());
    EXPECT_EQ(outcomeOf(json, QStringLiteral("another-password")), "passphrase");
    // Digits and dots only separate, so this phrase normalises to nothing and is refused before a
    // file is made.
    EXPECT_THROW(encryptRecoveryBackup(kPassword, QStringLiteral(" 1. 2. "), 1000), FormatException);
}

TEST(RecoveryBackup, TamperingTable)
{
    const QByteArray salt(16, 's');
    const QByteArray nonce(16, 'n');
    const QByteArray phrase = kPhrase.toUtf8();
    const Json good = craftedBackup(phrase, 1000, salt, nonce);
    const std::string okPhrase = "ok: " + kPhrase.toStdString();
    // The file is a function, so each one is built inside the loop under its own trace name. The
    // outcome uses the strings of outcomeOf.
    struct Row {
        const char *name;
        std::function<Json()> file;
        std::string outcome;
    };
    // Each row edits its own copy of the good file, so no change leaks into the next row. The tag
    // is not made again, so an edit to a field it covers has to show up as "passphrase".
    const auto edited = [&good](std::function<void(Json &)> edit) {
        return [good, edit]() {
            Json copy = good;
            edit(copy);
            return copy;
        };
    };
    // A tag that does not match reads the same as a wrong password: "passphrase". "format" is for
    // files whose shape or decrypted text is wrong. Zero or 10000001 iterations give "format" and
    // not "passphrase", so the range is checked before the tag can decide. Twelve words from
    // outside the list are accepted: the reader checks their number, not their membership.
    const std::vector<Row> rows = {
        {"untouched", edited([](Json &) {}), okPhrase},
        {"salt", edited([](Json &f) { f["salt"] = flipFirstByte(f["salt"]); }), "passphrase"},
        {"nonce", edited([](Json &f) { f["nonce"] = flipFirstByte(f["nonce"]); }), "passphrase"},
        {"ciphertext", edited([](Json &f) { f["ciphertext"] = flipFirstByte(f["ciphertext"]); }), "passphrase"},
        {"iterations", edited([](Json &f) { f["iterations"] = 1001; }), "passphrase"},
        {"kdf", edited([](Json &f) { f["kdf"] = "scrypt"; }), okPhrase},
        {"extra keys and another order", edited([](Json &f) {
             Json reordered = Json::object();
             // Puts mac first. The loop below assigns it again, which replaces the value but keeps
             // the position, so the order really differs from the written one.
             reordered["mac"] = f["mac"];
             reordered["note"] = "hello";
             for (const auto &item : f.items())
                 reordered[item.key()] = item.value();
             f = reordered;
         }),
         okPhrase},
        {"salt of 15 bytes", [&] { return craftedBackup(phrase, 1000, QByteArray(15, 's'), nonce); },
         "format: Invalid recovery backup"},
        {"salt of 17 bytes", [&] { return craftedBackup(phrase, 1000, QByteArray(17, 's'), nonce); }, okPhrase},
        {"nonce of 15 bytes", [&] { return craftedBackup(phrase, 1000, salt, QByteArray(15, 'n')); },
         "format: Invalid recovery backup"},
        {"tag of 31 bytes", edited([](Json &f) {
             QByteArray tag = QByteArray::fromBase64(QByteArray::fromStdString(f["mac"].get<std::string>()));
             // The first 31 bytes are all correct, so this shows that a shortened tag is not
             // accepted as a partial match.
             f["mac"] = tag.left(31).toBase64().toStdString();
         }),
         "passphrase"},
        {"11 words", [&] { return craftedBackup(kPhrase.section(u' ', 0, 10).toUtf8(), 1000, salt, nonce); },
         "format: Invalid recovery phrase"},
        {"12 words outside the list", [&] { return craftedBackup(QByteArray("zz ").repeated(12), 1000, salt, nonce); },
         "ok: zz zz zz zz zz zz zz zz zz zz zz zz"},
        {"not UTF-8", [&] { return craftedBackup(QByteArray("abandon \xff"), 1000, salt, nonce); },
         "format: Invalid recovery phrase"},
        {"iterations over the cap", edited([](Json &f) { f["iterations"] = 10000001; }),
         "format: Invalid recovery backup"},
        {"iterations zero", edited([](Json &f) { f["iterations"] = 0; }), "format: Invalid recovery backup"},
        {"iterations absent", edited([](Json &f) { f.erase("iterations"); }), "format: Invalid recovery backup"},
        {"iterations as text", edited([](Json &f) { f["iterations"] = "1000"; }), "format: Invalid recovery backup"},
        {"bad base64", edited([](Json &f) { f["salt"] = "c3Nz*3Nzc3Nzc3Nzc3Nzcw=="; }),
         "format: Invalid recovery backup"},
        {"empty ciphertext", edited([](Json &f) { f["ciphertext"] = ""; }), "format: Invalid recovery backup"},
        {"wrong schema", edited([](Json &f) { f["schema"] = "tavin-seed-backup/v2"; }),
         "format: Unsupported recovery backup"},
        {"not an object", [] { return Json::array(); }, "format: Unsupported recovery backup"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcomeOf(QString::fromStdString(row.file().dump())), row.outcome);
    }
    // Broken JSON cannot be held in a Json value, so this case goes in as text outside the table.
    EXPECT_EQ(outcomeOf(QStringLiteral("{not json")), "format: Unsupported recovery backup");
}

TEST(RecoveryBackup, PythonReadsAnAppFileAndTheAppReadsAPythonFile)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    dialogs.savePath = dir.filePath(QStringLiteral("app.tavinbak"));
    RecoveryBackupService service(dialogs, 120000);
    // The outer spaces have to be gone before the key is derived, because Python gets the bare
    // password below and must reach the same key.
    const auto saved = runSync(service.exportBackup(QStringLiteral(" ") + kPassword + QStringLiteral(" "), kPhrase));
    EXPECT_EQ(saved.path, *dialogs.savePath);
    EXPECT_EQ(dialogs.suggested, QString("tavin-vpn-recovery.tavinbak"));
    EXPECT_EQ(Json::parse(readFile(saved.path).toStdString())["iterations"], 120000);
    EXPECT_EQ(runPython({QStringLiteral("decrypt"), saved.path, kPassword}), kPhrase);

    const QString pythonFile = dir.filePath(QStringLiteral("python.json"));
    // The count differs from the service's 120000, so the import works only if it takes the
    // iterations from the file.
    runPython({QStringLiteral("encrypt"), pythonFile, kPassword, kPhrase, QStringLiteral("100000")});
    dialogs.openPath = pythonFile;
    EXPECT_EQ(runSync(service.importBackup(kPassword + QStringLiteral("  "))), kPhrase);
    EXPECT_EQ(dialogs.filter, QString("Tavin encrypted recovery backup|application/json|*.tavinbak,*.json"));
    EXPECT_THROW(runSync(service.importBackup(QStringLiteral("wrong-password"))), BackupPassphraseException);
}

// Eight characters after trimming is the shortest password, both ways.
TEST(RecoveryBackup, EightCharactersAfterTrimmingAreEnough)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    dialogs.savePath = dir.filePath(QStringLiteral("eight.tavinbak"));
    RecoveryBackupService service(dialogs, 1000);
    // Ten characters as typed but seven after trimming, so the length has to be measured on the
    // trimmed text.
    EXPECT_THROW(runSync(service.exportBackup(QStringLiteral(" 1234567 \t"), kPhrase)), BackupPassphraseException);
    runSync(service.exportBackup(QStringLiteral(" 12345678 "), kPhrase));
    dialogs.openPath = dialogs.savePath;
    EXPECT_EQ(runSync(service.importBackup(QStringLiteral("12345678\n"))), std::optional<QString>(kPhrase));
    // A password too short for an export is refused on import too, with the same exception as a
    // wrong one.
    EXPECT_THROW(runSync(service.importBackup(QStringLiteral("1234567"))), BackupPassphraseException);
}

TEST(RecoveryBackup, ServiceEdges)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecoveryBackupService service(dialogs, 1000);
    // No save path is set yet, so asking for the file first would end in
    // BackupSaveCancelledException. Getting the other exceptions here shows that the password and
    // the phrase are checked before the dialog's answer counts.
    EXPECT_THROW(runSync(service.exportBackup(QStringLiteral(" short7  "), kPhrase)), BackupPassphraseException);
    EXPECT_THROW(runSync(service.exportBackup(kPassword, QStringLiteral("12 34"))), FormatException);
    // No save path: cancelled. No file picked: none.
    EXPECT_THROW(runSync(service.exportBackup(kPassword, kPhrase)), BackupSaveCancelledException);
    EXPECT_EQ(runSync(service.importBackup(kPassword)), std::nullopt);
    // With no file picked the import would return nullopt, so the exception shows that the
    // password is checked first.
    EXPECT_THROW(runSync(service.importBackup(QStringLiteral("short7"))), BackupPassphraseException);

    // A file above 1 MiB is refused before it is read further.
    const QString big = dir.filePath(QStringLiteral("big.json"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    Json document = Json::parse(encryptRecoveryBackup(kPassword, kPhrase, 1000).toStdString());
    // Unknown keys are accepted in a backup, so the padded file is valid in all but its size. The
    // padding alone is 1 MiB, and the rest of the document takes it over the limit.
    document["padding"] = std::string(1024 * 1024, 'x');
    file.write(QByteArray::fromStdString(document.dump()));
    file.close();
    dialogs.openPath = big;
    // Checks the message too, which EXPECT_THROW cannot do.
    try {
        runSync(service.importBackup(kPassword));
        ADD_FAILURE() << "no failure";
    } catch (const FormatException &error) {
        EXPECT_EQ(error.message(), QString("Invalid recovery backup"));
    }
    // A file that is not UTF-8 fails too.
    const QString latin = dir.filePath(QStringLiteral("latin.json"));
    QFile latinFile(latin);
    ASSERT_TRUE(latinFile.open(QIODevice::WriteOnly));
    // The byte 0xff does not occur in valid UTF-8.
    latinFile.write("{\"schema\":\"\xff\"}");
    latinFile.close();
    dialogs.openPath = latin;
    EXPECT_THROW(runSync(service.importBackup(kPassword)), FormatException);
}

TEST(RecoveryBackup, TheEventLoopRunsOnDuringAnExport)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    dialogs.savePath = dir.filePath(QStringLiteral("slow.tavinbak"));
    // The high iteration count makes the derivation long enough to measure. Run on the thread of
    // the event loop, it would hold the timer back for all that time.
    RecoveryBackupService service(dialogs, 1500000);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QElapsedTimer elapsed;
    elapsed.start();
    runSync(service.exportBackup(kPassword, kPhrase));
    const qint64 ms = elapsed.elapsed();
    timer.stop();
    // In a very short run a blocked loop and a free one would show nearly the same number of
    // ticks.
    ASSERT_GT(ms, 100) << "derivation too fast to tell";
    // Asks for half of the ideal number, to leave room for a busy machine: 400 ms at one tick per
    // 10 ms makes 40, so 20 are enough.
    EXPECT_GE(ticks, ms / 10 / 2) << ticks << " ticks in " << ms << " ms";
}

TEST(RecoveryBackup, HostileFilesToImportAreRefusedOrReadWithinBoundsAndLeftAsTheyAre)
{
    const QByteArray valid = encryptRecoveryBackup(kPassword, kPhrase, 1000).toUtf8();
    for (const HostileFile &c : hostileFiles(valid)) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so diskState compares only what this case and this import
        // put there.
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        dialogs.openPath = dir.filePath(QStringLiteral("picked.tavinbak"));
        c.make(*dialogs.openPath);
        const QByteArray before = diskState(dir.path());
        RecoveryBackupService service(dialogs, 1000);
        QString failure;
        const TickReport report = runWhileTicking(
            [&] {
                // Caught inside the callback, so the failure text is kept and the tick report
                // still comes back.
                try {
                    runSync(service.importBackup(kPassword));
                    // Matches none of the expected texts below, so an import that succeeds fails
                    // the test in every branch.
                    failure = QStringLiteral("<no failure>");
                } catch (const AppException &error) {
                    failure = error.textForm();
                }
            },
            {*dialogs.openPath, *dialogs.openPath + QStringLiteral(".fifo")});
        // An import must leave the picked file and its directory as they were, with no temporary
        // files left over.
        EXPECT_EQ(diskState(dir.path()), before);
        // Bounds both costs of a bad file: the event loop may not stall for 100 ms, and memory may
        // not grow by 50 MiB.
        EXPECT_LT(report.longestGapMs, 100);
        EXPECT_LT(report.peakGrowthKiB, 50 * 1024);
        // The kind of file decides the message: a path that is not a regular file fails at
        // opening, an oversized one with the general format error, and the rest with a format
        // error of any wording.
        if (c.kind == HostileFile::notRegular)
            EXPECT_EQ(failure.toStdString(), "Exception: Could not open the backup file: not a regular file");
        else if (c.kind == HostileFile::tooLarge)
            EXPECT_EQ(failure.toStdString(), "FormatException: Invalid recovery backup");
        else
            EXPECT_TRUE(failure.startsWith(QStringLiteral("FormatException: "))) << failure.toStdString();
    }
}

TEST(RecoveryBackup, AnExportedFileIsForItsOwnerOnly)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecoveryBackupService service(dialogs, 1000);
    // Under this mask a plainly created file would normally get 0644, so 0600 below has to come
    // from the export itself. The mask belongs to the whole process, so the old one is kept and
    // put back.
    const mode_t savedMask = ::umask(022);
    dialogs.savePath = dir.filePath(QStringLiteral("new.tavinbak"));
    runSync(service.exportBackup(kPassword, kPhrase));
    // Replacing a file another program left readable by all.
    const QString existing = dir.filePath(QStringLiteral("existing.tavinbak"));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // chmod ignores the umask, so the old file is certain to be readable by all before the export
    // replaces it.
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0644), 0);
    dialogs.savePath = existing;
    runSync(service.exportBackup(kPassword, kPhrase));
    ::umask(savedMask);
    for (const QString &path : {dir.filePath(QStringLiteral("new.tavinbak")), existing}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask 0777 drops the file type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path.toStdString();
    }
    dialogs.openPath = existing;
    EXPECT_EQ(runSync(service.importBackup(kPassword)), kPhrase);
}
