/*
 * Presents the loaded applications to a list view as a flat model. The rows hold only application
 * data; ticks and icon URLs come from the two callbacks on each read, so whoever changes them must
 * afterwards report it here to make the view read again. Every change of the rows goes through
 * replace or append.
 */
#include "home/routing/app_rows_model.h"

#include "home/routing/routing_model.h"

namespace tavin {

AppRowsModel::AppRowsModel(std::function<bool(const QString &)> isChecked,
                           std::function<QString(const InstalledApp &)> iconUrl, QObject *parent)
    : QAbstractListModel(parent), m_isChecked(std::move(isChecked)), m_iconUrl(std::move(iconUrl))
{
}

// Rows have no children, so a valid parent has none to count.
int AppRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_apps.size()); }

QVariant AppRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_apps.size())
        return {};
    const InstalledApp &app = m_apps[index.row()];
    switch (role) {
    case IdRole: return app.id;
    case Qt::DisplayRole:
    case NameRole: return app.name;
    // The id stands in only when the detail is absent; a present but empty detail shows as empty.
    case SubtitleRole: return app.detail.value_or(app.id);
    case CheckedRole: return m_isChecked(app.id);
    case IconUrlRole: return m_iconUrl(app);
    case GlyphRole: return categoryStyleFor(app.name, app.detail).glyph;
    case GlyphColorRole: return categoryStyleFor(app.name, app.detail).color;
    }
    return {};
}

QHash<int, QByteArray> AppRowsModel::roleNames() const
{
    return {{IdRole, "appId"},        {NameRole, "name"},   {SubtitleRole, "subtitle"},    {CheckedRole, "ticked"},
            {IconUrlRole, "iconUrl"}, {GlyphRole, "glyph"}, {GlyphColorRole, "glyphColor"}};
}

void AppRowsModel::replace(const QList<InstalledApp> &apps)
{
    // An empty model must skip this: the last row would be -1, which is no valid range to remove.
    if (!m_apps.isEmpty()) {
        beginRemoveRows({}, 0, int(m_apps.size()) - 1);
        m_apps.clear();
        endRemoveRows();
    }
    append(apps);
}

void AppRowsModel::append(const QList<InstalledApp> &apps)
{
    if (apps.isEmpty())
        return;
    // Both ends are inclusive and must be announced before the list changes: 20 applications added
    // to 50 rows take rows 50 to 69.
    beginInsertRows({}, int(m_apps.size()), int(m_apps.size() + apps.size()) - 1);
    m_apps.append(apps);
    endInsertRows();
}

void AppRowsModel::checkedChanged(const QString &id)
{
    // The loop continues after a match, so rows that share an id are all updated.
    for (int row = 0; row < m_apps.size(); ++row) {
        if (m_apps[row].id == id)
            emit dataChanged(index(row), index(row), {CheckedRole});
    }
}

void AppRowsModel::allCheckedChanged()
{
    if (!m_apps.isEmpty())
        emit dataChanged(index(0), index(int(m_apps.size()) - 1), {CheckedRole});
}

void AppRowsModel::iconsChanged(int first, int last)
{
    // The caller's range may reach past the present rows. It is cut at the last row, and nothing
    // is emitted if no row is left in it.
    last = std::min(last, int(m_apps.size()) - 1);
    if (first <= last)
        emit dataChanged(index(first), index(last), {IconUrlRole});
}

} // namespace tavin
