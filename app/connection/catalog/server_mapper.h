#pragma once

// Turns the backend's location data into server maps: the text-keyed maps in
// which locations travel between the session, the catalog, the home screen
// and the diagnostics.

#include "core/json_readers.h"

#include <QList>
#include <QString>

#include <optional>

class ServerInfo;
class RouteOptionInfo;
class XrayRouteOption;
namespace google::protobuf {
template <typename T>
class RepeatedPtrField;
}

namespace tavin {

// 32-bit FNV-1a over the UTF-16 code units, kept to 31 bits after every step;
// 0 becomes 1. Gives locations without a numeric id a stable positive one.
qint64 stableServerId(const QString &key);

class ServerMapper {
public:
    // Aliases ("DEU", "GERMANY", "АНГЛИЯ", …), else two letters, else one
    // character, else the first two characters.
    static QString normalizeCountryCode(const QString &value);
    static QString flagForCode(const QString &code);
    // The table's English name, else the trimmed fallback, else the code.
    static QString englishNameForCode(const QString &code, const QString &fallback);

    // Both throw FormatException for an entry that names no usable location.
    static Json fromServerInfo(const ServerInfo &info);
    static Json fromRouteOption(const RouteOptionInfo &option);
};

class SnapshotRouteMapper {
public:
    // As ServerMapper's, without the two XRAY-SERVER-COUNTRY aliases.
    static QString normalizeCountryCode(const QString &value);
    // None for an option without a country code.
    static std::optional<Json> fromRouteOption(const XrayRouteOption &option);
};

// The server maps of a client-app snapshot's route options, in order.
QList<Json> serverMapsFromRouteOptions(const google::protobuf::RepeatedPtrField<XrayRouteOption> &options);

} // namespace tavin
