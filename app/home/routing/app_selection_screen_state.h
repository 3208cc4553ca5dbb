#pragma once

// The app selection screen's state: the loaded rows, the selection, search
// with a debounce, the next page near the list's end and icon loads in small
// batches. It knows nothing of settings: the home hands in the first page,
// the initial selection and two loaders, and takes the Apply result back.
// Every late answer is checked against the generation that asked for it.

#include "home/routing/app_rows_model.h"

#include "connection/apps/installed_app_page.h"
#include "connection/split_tunnel/app_bypass.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace tavin {

struct AppSelectionLoaders {
    // Completes when the application's icon load has (possibly giving nothing).
    std::function<QCoro::Task<std::optional<QByteArray>>(InstalledApp app)> iconLoader;
    std::function<QCoro::Task<InstalledAppPage>(int page, QString query)> pageLoader;
    // The image URL of a cached icon, empty when none is cached.
    std::function<QString(const InstalledApp &app)> iconUrl;
};

struct AppSelectionTimings {
    std::chrono::milliseconds searchDebounce{320};
    // Distance to the list's end (px) below which the next page is asked for.
    double loadMoreDistance = 420;
    int iconBatch = 6;
};

class AppSelectionScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY counterChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY loadingMoreChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY counterChanged)
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)

public:
    AppSelectionScreenState(InstalledAppPage firstPage, QStringList initialSelection, AppBypassMode mode,
                            AppSelectionLoaders loaders, AppSelectionTimings timings = {}, QObject *parent = nullptr);
    ~AppSelectionScreenState() override;

    QString title() const;
    QString counterText() const;
    const QString &query() const { return m_query; }
    bool searching() const { return m_searching; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    bool empty() const { return m_rows.apps().isEmpty(); }
    AppRowsModel *rows() { return &m_rows; }

    const QList<InstalledApp> &loadedApps() const { return m_rows.apps(); }
    int currentPage() const { return m_currentPage; }
    int total() const { return m_total; }
    quint64 searchGeneration() const { return m_searchGeneration; }
    quint64 iconGeneration() const { return m_iconGeneration; }
    // In order: the initial ids, then ids in the order they were ticked.
    Q_INVOKABLE QStringList selectedIds() const { return m_selected; }
    Q_INVOKABLE bool isSelected(const QString &id) const { return m_selected.contains(id); }

    Q_INVOKABLE void onQueryChanged(const QString &text);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    // The list's distance left below its visible part, in px.
    Q_INVOKABLE void onScroll(double distanceToEnd, bool onScreen = true);
    Q_INVOKABLE void toggleSelection(const QString &id);
    Q_INVOKABLE void reset();

    QCoro::Task<> search(QString query);

signals:
    void titleChanged();
    void counterChanged();
    void queryChanged();
    void searchingChanged();
    void loadingMoreChanged();
    void hasMoreChanged();

private:
    QCoro::Task<> loadNextPage();
    QCoro::Task<> loadIcons(QList<InstalledApp> apps, quint64 generation);
    void reloadIcons();
    void takePage(const InstalledAppPage &page);
    void setSearching(bool v);
    void setLoadingMore(bool v);

    AppBypassMode m_mode;
    AppSelectionLoaders m_loaders;
    AppSelectionTimings m_timings;
    AppRowsModel m_rows;
    QStringList m_selected;
    int m_currentPage = 1;
    bool m_hasMore = false;
    int m_total = 0;
    QString m_query;
    bool m_searching = false;
    bool m_loadingMore = false;
    quint64 m_iconGeneration = 0;
    quint64 m_searchGeneration = 0;
    QTimer m_debounce;
    QString m_pendingQuery;
};

} // namespace tavin
