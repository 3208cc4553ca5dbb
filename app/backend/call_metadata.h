#pragma once

#include "core/app_exception.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tavin {

// The headers of one call, in the order they were first set. Setting a name
// that is already present replaces its value in place.
class CallMetadata {
public:
    using Entry = std::pair<QString, QString>;

    void set(const QString &name, const QString &value);
    void remove(const QString &name);
    std::optional<QString> value(const QString &name) const;
    bool contains(const QString &name) const { return value(name).has_value(); }
    // Sets every entry of `other`, in its order.
    void merge(const CallMetadata &other);

    const std::vector<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return int(m_entries.size()); }

private:
    std::vector<Entry> m_entries;
};

// A header that grpc would refuse (it aborts the process on such a value).
// The message names the header but never carries its value, which may be a
// token.
class InvalidCallMetadataError : public AppException {
public:
    using AppException::AppException;
};

// Names: lower-case letters, digits, '-', '_' and '.'; not a binary ("-bin")
// header. Values: printable ASCII (0x20 to 0x7e).
bool isValidMetadataName(const QString &name);
bool isValidMetadataValue(const QString &value);

// Throws InvalidCallMetadataError for the first header that is not valid.
void validateCallMetadata(const CallMetadata &metadata);

} // namespace tavin
