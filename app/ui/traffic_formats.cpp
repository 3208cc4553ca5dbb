/*
 * Turns a byte count into a GiB figure, with the number of decimals chosen by its size; the QML
 * method bounds its double first and then calls the free function.
 */
#include "ui/traffic_formats.h"

#include <cmath>

namespace tavin {

QString formatGigabytes(std::int64_t bytes)
{
    const double g = bytes > 0 ? double(bytes) / 1073741824.0 : 0.0;
    int decimals = 2;
    if (g >= 100)
        decimals = 0;
    else if (g >= 10)
        decimals = g == std::floor(g) ? 0 : 1;
    else if (g == 0)
        decimals = 0;
    else if (g >= 1)
        decimals = 1;
    return QString::number(g, 'f', decimals);
}

QString UiFormats::formatGigabytes(double bytes) const
{
    if (!std::isfinite(bytes) || bytes <= 0)
        return tavin::formatGigabytes(0);
    // Beyond what an int64 holds every digit is a guess anyway.
    const double clamped = std::min(bytes, 9.0e18);
    // The cap of 9.0e18 lies below the int64 maximum of about 9.22e18, so neither the rounding nor
    // the cast can overflow.
    return tavin::formatGigabytes(std::int64_t(std::llround(clamped)));
}

} // namespace tavin
