#pragma once

// A text a state holds for a while (a status line, an error, a hint): either a
// row of a texts table, read in the language of the moment so that a shown
// screen follows a live language switch, or a fixed text that came from
// elsewhere (a server's message, a path), or nothing.

#include "settings/texts.h"

#include <QString>

#include <variant>

namespace tavin {

class LiveText {
public:
    LiveText() = default;
    explicit LiveText(const Tr4 &row) : m_value(&row) {}
    explicit LiveText(QString fixed) : m_value(std::move(fixed)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    // The row's text in the current language, the fixed text, or "".
    QString text() const
    {
        if (const Tr4 *const *row = std::get_if<const Tr4 *>(&m_value))
            return (*row)->current();
        if (const QString *fixed = std::get_if<QString>(&m_value))
            return *fixed;
        return {};
    }
    // Replaces the value; true when it differs from the old one.
    bool assign(LiveText other)
    {
        if (other.m_value == m_value)
            return false;
        m_value = std::move(other.m_value);
        return true;
    }

private:
    std::variant<std::monostate, QString, const Tr4 *> m_value;
};

} // namespace tavin
