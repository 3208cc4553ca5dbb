/*
 * Prints Qt texts in quotes for gtest, which finds these overloads by argument-dependent lookup.
 */
#pragma once

// Readable gtest output for Qt texts.

#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
// An empty list prints as [""], the same as a list holding one empty text.
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "[\"" << list.join(QStringLiteral("\", \"")).toStdString() << "\"]";
}
QT_END_NAMESPACE
