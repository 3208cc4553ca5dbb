#pragma once

// Small readers over the Xray configuration tree.

#include "core/json_readers.h"

namespace tavin {

// The value under `key`, or null when `object` is no object or lacks the key.
inline const Json &memberOf(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// True when `value` is the text `tag` or a list that contains it.
inline bool tagMatches(const Json &value, const char *tag)
{
    if (value.is_string())
        return value.get<std::string>() == tag;
    if (value.is_array()) {
        for (const Json &item : value) {
            if (item.is_string() && item.get<std::string>() == tag)
                return true;
        }
    }
    return false;
}

} // namespace tavin
