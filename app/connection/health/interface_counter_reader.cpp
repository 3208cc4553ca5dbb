/*
 * Turns an interface name into its received and sent byte totals by reading two small text files
 * under the root directory. The name is checked before it becomes part of a path, and both
 * counters must parse, so a caller gets a full pair or none.
 */
#include "connection/health/interface_counter_reader.h"

#include <QDir>
#include <QFile>

namespace tavin {

namespace {

std::optional<quint64> readCounter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(64).trimmed();
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    // Digits alone can still overflow: 18446744073709551616 is one more than 64 bits hold and
    // gives none.
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

InterfaceCounterReader::InterfaceCounterReader(QString sysfsRoot) : m_root(std::move(sysfsRoot)) {}

bool InterfaceCounterReader::isPlainInterfaceName(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    // The limit counts UTF-8 bytes, not characters: eight Cyrillic letters take 16 bytes and are
    // refused.
    return !bytes.isEmpty() && bytes.size() <= 15 && !bytes.contains('/') && !bytes.contains('\0') && bytes != "."
        && bytes != "..";
}

QCoro::Task<std::optional<InterfaceCounters>> InterfaceCounterReader::read(QString interfaceName) const
{
    const QString name = interfaceName.trimmed();
    if (!isPlainInterfaceName(name))
        co_return std::nullopt;
    const QString directory = m_root + QLatin1Char('/') + name;
    if (!QFileInfo(directory).isDir())
        co_return std::nullopt;
    const auto rx = readCounter(directory + QStringLiteral("/statistics/rx_bytes"));
    const auto tx = readCounter(directory + QStringLiteral("/statistics/tx_bytes"));
    if (!rx || !tx)
        co_return std::nullopt;
    co_return InterfaceCounters{*rx, *tx};
}

} // namespace tavin
