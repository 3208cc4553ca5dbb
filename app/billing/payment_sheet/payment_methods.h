#pragma once

// The payment sheet's methods as its state and its steps' views name them:
// the method a tile chooses and the deposit the form starts.

#include <QString>

namespace tavin::payment_methods {

inline const QString card = QStringLiteral("card");
inline const QString crypto = QStringLiteral("crypto");
inline const QString stars = QStringLiteral("telegram_stars");
inline const QString balance = QStringLiteral("balance");

} // namespace tavin::payment_methods
