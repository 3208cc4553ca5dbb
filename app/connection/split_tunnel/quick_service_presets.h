#pragma once

// The built-in bundles of domains and ranges a user can bypass in one step.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tavin {

struct QuickServicePreset {
    QString key;
    QStringList domains;
    QStringList cidrs;
};

class QuickServicePresets {
public:
    // telegram, instagram, ai, banking, yandex, in this order.
    static const QList<QuickServicePreset> &all();
    // The ids, trimmed and lower-cased, that name a preset.
    static QSet<QString> knownKeys(const QStringList &ids);
    // The ranges (domains) of the named presets, in preset order, each once.
    static QStringList cidrsFor(const QStringList &ids);
    static QStringList domainsFor(const QStringList &ids);
};

} // namespace tavin
