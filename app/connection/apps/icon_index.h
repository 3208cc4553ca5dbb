#pragma once

#include "connection/apps/app_discovery_roots.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace tavin {

// Icon names to files: the first PNG, JPEG or WebP file met for a name
// (file name without its extension, lower-cased) across the icon
// directories in order. Only the names asked for are kept, and the walk ends
// once each of them has been found.
class IconIndex {
public:
    static IconIndex build(const QList<AppScanRoot> &roots, const QSet<QString> &wantedNames);

    // The file to read for a lower-cased name; empty when none.
    QByteArray pathFor(const QString &name) const { return m_paths.value(name); }
    qsizetype size() const { return m_paths.size(); }

    // The index key of an image file name; empty when it is none.
    static QString keyOf(const char *fileName);

private:
    QHash<QString, QByteArray> m_paths;
};

} // namespace tavin
