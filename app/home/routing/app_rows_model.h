#pragma once

// The selection screen's rows. Next pages are appended, a search result
// replaces the rows by removing and inserting, ticks and icons change as
// dataChanged: the list view keeps its items and scroll position.

#include "connection/apps/installed_app.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include <functional>

namespace tavin {

class AppRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        SubtitleRole,
        CheckedRole,
        IconUrlRole,
        GlyphRole,
        GlyphColorRole
    };

    // `isChecked` and `iconUrl` are asked at every read.
    AppRowsModel(std::function<bool(const QString &id)> isChecked,
                 std::function<QString(const InstalledApp &app)> iconUrl, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<InstalledApp> &apps() const { return m_apps; }
    void replace(const QList<InstalledApp> &apps);
    void append(const QList<InstalledApp> &apps);
    // Rows whose id is `id` (exact) have a new tick.
    void checkedChanged(const QString &id);
    void allCheckedChanged();
    void iconsChanged(int first, int last);

private:
    std::function<bool(const QString &)> m_isChecked;
    std::function<QString(const InstalledApp &)> m_iconUrl;
    QList<InstalledApp> m_apps;
};

} // namespace tavin
