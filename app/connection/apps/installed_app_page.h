/*
 * Carries one slice of the filtered application list with the numbers a pager needs.
 */
#pragma once

#include "connection/apps/installed_app.h"

#include <QList>

namespace tavin {

struct InstalledAppPage {
    QList<InstalledApp> items;
    // Counted from 1.
    int page = 1;
    // The limit per page; the last page may hold fewer items.
    int pageSize = 100;
    int total = 0; // applications after filtering

    bool operator==(const InstalledAppPage &) const = default;
};

} // namespace tavin
