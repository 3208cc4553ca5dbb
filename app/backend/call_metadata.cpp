/*
 * Keeps a call's headers as an ordered list of name and value pairs, and checks them against the
 * allowed character sets. Entries are added only through set(), which keeps each name unique;
 * names compare exactly, so case matters. Nothing is checked on insertion, so a bad header stays
 * unnoticed until validateCallMetadata runs.
 */
#include "backend/call_metadata.h"

#include <algorithm>

namespace tavin {

void CallMetadata::set(const QString &name, const QString &value)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.first == name; });
    if (it != m_entries.end())
        it->second = value;
    else
        m_entries.emplace_back(name, value);
}

void CallMetadata::remove(const QString &name)
{
    std::erase_if(m_entries, [&](const Entry &e) { return e.first == name; });
}

std::optional<QString> CallMetadata::value(const QString &name) const
{
    for (const auto &[key, val] : m_entries) {
        if (key == name)
            return val;
    }
    return std::nullopt;
}

void CallMetadata::merge(const CallMetadata &other)
{
    for (const auto &[key, val] : other.m_entries)
        set(key, val);
}

bool isValidMetadataName(const QString &name)
{
    // Both cases need their own test: all_of is true for an empty range, and "-bin" consists of
    // permitted characters.
    if (name.isEmpty() || name.endsWith(QLatin1String("-bin")))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.';
    });
}

bool isValidMetadataValue(const QString &value)
{
    // An empty value passes; tabs, line breaks and non-ASCII characters do not.
    return std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

void validateCallMetadata(const CallMetadata &metadata)
{
    for (const auto &[name, value] : metadata.entries()) {
        // An invalid name is shown only as its length: it could be anything.
        if (!isValidMetadataName(name)) {
            throw InvalidCallMetadataError(
                QStringLiteral("Invalid call metadata: a header name of %1 characters is not a lower-case header name")
                    .arg(name.size()));
        }
        // The name has passed its own check by now, so it can be quoted in the message.
        if (!isValidMetadataValue(value)) {
            throw InvalidCallMetadataError(
                QStringLiteral("Invalid call metadata: the value of header \"%1\" is not printable ASCII").arg(name));
        }
    }
}

} // namespace tavin
