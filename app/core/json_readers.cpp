/*
 * Reads loosely typed JSON fields into Qt values. The field readers look a key up with
 * findLenient, then convert what they found, in several cases by way of textFormOfJson. A missing
 * key or a value of an unusable kind ends in the caller's fallback, nullopt or an empty list.
 * Parsing likewise reports malformed text by its return value instead of throwing.
 */
#include "json_readers.h"

namespace tavin {

std::string camelCaseOf(const std::string &snakeKey)
{
    std::string out;
    out.reserve(snakeKey.size());
    bool upper = false;
    for (char c : snakeKey) {
        if (c == '_') {
            // An underscore before any output is dropped without raising the next letter: "_id"
            // gives "id", while "a__b" gives "aB".
            upper = !out.empty();
            continue;
        }
        // A digit uses up the flag without being changed, so "top_3d" gives "top3d".
        out.push_back(upper && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        upper = false;
    }
    return out;
}

const Json *findLenient(const Json &object, const std::string &snakeKey)
{
    if (!object.is_object())
        return nullptr;
    // The returned pointer aims into `object`, so it must not be kept past a change to that
    // document or its end.
    if (auto it = object.find(snakeKey); it != object.end())
        return &*it;
    const std::string camel = camelCaseOf(snakeKey);
    if (camel != snakeKey) {
        if (auto it = object.find(camel); it != object.end())
            return &*it;
    }
    return nullptr;
}

std::optional<QString> textFormOfJson(const Json &value)
{
    if (value.is_string())
        return fromStd(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Unsigned values take the quint64 path, so numbers above the qint64 maximum keep their
    // digits.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? QString::number(value.get<quint64>())
                                          : QString::number(value.get<qint64>());
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 17 significant digits are enough to read back the same double, at the price of longer
        // texts: 0.1 becomes "0.10000000000000001".
        return QString::number(d, 'g', 17);
    }
    return std::nullopt;
}

std::optional<bool> flexibleBool(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Numbers are judged by their text too: 1 is true, 0 is false, 2 gives nullopt.
    const auto text = textFormOfJson(value);
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no"))
        return false;
    return std::nullopt;
}

QString readText(const Json &object, const std::string &snakeKey, const QString &fallback)
{
    const Json *value = findLenient(object, snakeKey);
    if (!value)
        return fallback;
    // A key that holds null, an object or an array counts like a missing key.
    return textFormOfJson(*value).value_or(fallback);
}

bool readBool(const Json &object, const std::string &snakeKey, bool fallback)
{
    const Json *value = findLenient(object, snakeKey);
    return value ? flexibleBool(*value).value_or(fallback) : fallback;
}

std::optional<qint64> readInt(const Json &object, const std::string &snakeKey)
{
    const Json *value = findLenient(object, snakeKey);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (value->is_number_float())
        return qint64(value->get<double>());
    if (value->is_string()) {
        bool ok = false;
        // The whole trimmed text must be an integer: " 42 " gives 42, while "42x" and "4.2" give
        // nullopt.
        const qint64 n = fromStd(value->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

QStringList readTextList(const Json &object, const std::string &snakeKey)
{
    QStringList out;
    const Json *value = findLenient(object, snakeKey);
    if (!value || !value->is_array())
        return out;
    for (const auto &item : *value) {
        // Items without a text form are skipped, so positions in the result need not match those
        // in the array.
        if (auto text = textFormOfJson(item))
            out << *text;
    }
    return out;
}

// The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
QString compactJson(const Json &value) { return fromStd(value.dump(-1, ' ', false, Json::error_handler_t::replace)); }

std::optional<Json> parseJson(const QString &text)
{
    Json parsed = Json::parse(toStd(text), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

} // namespace tavin
