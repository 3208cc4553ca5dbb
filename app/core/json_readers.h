#pragma once

// Helpers over nlohmann::ordered_json: insertion order is part of every JSON
// text this application writes, so all documents use ordered_json.
// The lenient readers accept a key in snake_case or camelCase and read
// booleans also from the texts "true"/"1"/"yes" ("false"/"0"/"no").

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tavin {

using Json = nlohmann::ordered_json;

inline std::string toStd(const QString &text) { return text.toStdString(); }
inline QString fromStd(const std::string &text) { return QString::fromStdString(text); }

// "display_label" -> "displayLabel"; a key without underscores is unchanged.
std::string camelCaseOf(const std::string &snakeKey);

// The value under `snakeKey` or its camelCase spelling (snake first); null when
// neither is present or `object` is not an object.
const Json *findLenient(const Json &object, const std::string &snakeKey);

// Plain text form of a scalar: strings unchanged, numbers and booleans as
// written ("123", "true"); null/objects/arrays give nullopt.
std::optional<QString> textFormOfJson(const Json &value);

// Boolean from a bool, or from the trimmed lower-cased text form of a scalar.
std::optional<bool> flexibleBool(const Json &value);

QString readText(const Json &object, const std::string &snakeKey, const QString &fallback = {});
bool readBool(const Json &object, const std::string &snakeKey, bool fallback);
std::optional<qint64> readInt(const Json &object, const std::string &snakeKey);
QStringList readTextList(const Json &object, const std::string &snakeKey);

// Compact serialisation (no blanks), UTF-8 kept as is.
QString compactJson(const Json &value);
// Parses text; nullopt on malformed input.
std::optional<Json> parseJson(const QString &text);

} // namespace tavin
