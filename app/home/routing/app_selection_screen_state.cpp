/*
 * Drives the screen where applications are ticked: it searches, loads further pages, fetches icons
 * and keeps the selection. Typing restarts a timer whose timeout starts a search for page 1, which
 * replaces the rows; scrolling near the end appends the next page. Each change of the rows
 * restarts icon loading. Loads are coroutines that can finish late, so two generation counters
 * tell them whether their result still belongs to the current rows.
 */
#include "home/routing/app_selection_screen_state.h"

#include "settings/appearance_settings.h"
#include "home/routing/routing_model.h"
#include "home/routing/routing_texts.h"

#include "core/async.h"
#include "core/changed_value.h"

#include <QPointer>
#include <QSet>

namespace tavin {

namespace {
const AppLocalizations &lang() { return currentAppLocalizations(); }

// Pages count from 1. With 50 per page and a total of 101, page 2 has more (100 < 101) and page 3
// has not. The product is computed in 64 bits so that it cannot overflow an int.
bool moreAfter(const InstalledAppPage &page) { return qint64(page.page) * page.pageSize < page.total; }
} // namespace

AppSelectionScreenState::AppSelectionScreenState(InstalledAppPage firstPage, QStringList initialSelection,
                                                 AppBypassMode mode, AppSelectionLoaders loaders,
                                                 AppSelectionTimings timings, QObject *parent)
    : QObject(parent),
      m_mode(mode),
      m_loaders(std::move(loaders)),
      m_timings(timings),
      m_rows([this](const QString &id) { return m_selected.contains(id); },
             [this](const InstalledApp &app) { return m_loaders.iconUrl ? m_loaders.iconUrl(app) : QString(); })
{
    // Drops duplicates but keeps the order, as the counter takes the length of this list for the
    // number of selected applications.
    for (const QString &id : initialSelection) {
        if (!m_selected.contains(id))
            m_selected << id;
    }
    m_rows.append(firstPage.items);
    m_currentPage = firstPage.page;
    m_hasMore = moreAfter(firstPage);
    m_total = firstPage.total;

    // A child by name, so a test can fire it without waiting.
    m_debounce.setParent(this);
    m_debounce.setObjectName(QStringLiteral("searchDebounce"));
    // Both texts are built on each read, so announcing them is enough to have them translated
    // anew.
    onLanguageChange(this, [this] {
        emit titleChanged();
        emit counterChanged();
    });
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(m_timings.searchDebounce);
    QObject::connect(&m_debounce, &QTimer::timeout, this,
                     [this] { spawnLogged(search(m_pendingQuery), QStringLiteral("Searching apps")); });
    reloadIcons();
}

// A search still waiting for its delay is dropped with the screen.
AppSelectionScreenState::~AppSelectionScreenState() { m_debounce.stop(); }

QString AppSelectionScreenState::title() const
{
    return m_mode == AppBypassMode::vpnOnlySelected ? routing_texts::titleVpnOnlySelected.in(lang())
                                                    : routing_texts::titleBypassSelected.in(lang());
}

QString AppSelectionScreenState::counterText() const
{
    return selectionCounter(int(m_selected.size()), int(m_rows.apps().size()), m_total, lang());
}

void AppSelectionScreenState::setSearching(bool v)
{
    setIfChanged(this, m_searching, v, &AppSelectionScreenState::searchingChanged);
}

void AppSelectionScreenState::setLoadingMore(bool v)
{
    setIfChanged(this, m_loadingMore, v, &AppSelectionScreenState::loadingMoreChanged);
}

void AppSelectionScreenState::onQueryChanged(const QString &text)
{
    // The query property follows each keystroke, while the search waits until typing pauses, since
    // every start() begins the interval again.
    setIfChanged(this, m_query, text, &AppSelectionScreenState::queryChanged);
    m_pendingQuery = text;
    m_debounce.start();
}

void AppSelectionScreenState::refresh()
{
    // A search already under way makes this call do nothing; it is not queued.
    if (!m_searching)
        spawnLogged(search(m_query), QStringLiteral("Refreshing apps"));
}

QCoro::Task<> AppSelectionScreenState::search(QString query)
{
    QPointer<AppSelectionScreenState> self(this);
    // Makes every earlier search and page load outdated.
    const quint64 generation = ++m_searchGeneration;
    setSearching(true);
    // A copy, so that the callable does not depend on this object while the load is awaited.
    auto loader = m_loaders.pageLoader;
    Outcome<InstalledAppPage> page = co_await outcomeOf(loader(1, query));
    // An overtaken search leaves without touching the searching flag, which now belongs to the
    // newer one.
    if (!self || m_searchGeneration != generation)
        co_return;
    // After a failure the old rows, page number and total remain.
    if (page.failure) {
        setSearching(false);
        co_return;
    }
    // Rows come before takePage(), whose counter signal makes readers count them.
    m_rows.replace(page.value->items);
    takePage(*page.value);
    setSearching(false);
    reloadIcons();
}

void AppSelectionScreenState::takePage(const InstalledAppPage &page)
{
    m_currentPage = page.page;
    const bool more = moreAfter(page);
    // Set before hasMoreChanged is emitted, so a listener reads the new total.
    m_total = page.total;
    setIfChanged(this, m_hasMore, more, &AppSelectionScreenState::hasMoreChanged);
    emit counterChanged();
}

void AppSelectionScreenState::loadMore()
{
    // One page load at a time: a second would ask for the same page number again. During a search
    // the rows are about to be replaced.
    if (!m_hasMore || m_loadingMore || m_searching)
        return;
    spawnLogged(loadNextPage(), QStringLiteral("Loading more apps"));
}

QCoro::Task<> AppSelectionScreenState::loadNextPage()
{
    QPointer<AppSelectionScreenState> self(this);
    // Only read, not raised: a page load does not outdate anything, but a search begun meanwhile
    // outdates it.
    const quint64 generation = m_searchGeneration;
    setLoadingMore(true);
    auto loader = m_loaders.pageLoader;
    Outcome<InstalledAppPage> page = co_await outcomeOf(loader(m_currentPage + 1, m_query));
    if (!self)
        co_return;
    // The page belongs to a list that was replaced, or never came. Unlike in search(), the flag
    // must be cleared here, because no other page load can have taken it over and loadMore() would
    // stay blocked.
    if (page.failure || m_searchGeneration != generation) {
        setLoadingMore(false);
        co_return;
    }
    // Pages can overlap when the list shifts between requests. Ids are compared in lower case,
    // against the rows and within the page, so "App" is skipped if "app" is there.
    QSet<QString> known;
    for (const InstalledApp &app : m_rows.apps())
        known.insert(app.id.toLower());
    QList<InstalledApp> added;
    for (const InstalledApp &app : page.value->items) {
        const QString key = app.id.toLower();
        if (known.contains(key))
            continue;
        known.insert(key);
        added << app;
    }
    m_rows.append(added);
    // The page number advances even if every item was a duplicate, so the next load asks for the
    // following page.
    takePage(*page.value);
    setLoadingMore(false);
    reloadIcons();
}

void AppSelectionScreenState::onScroll(double distanceToEnd, bool onScreen)
{
    if (!m_hasMore || m_loadingMore || m_searching || !onScreen)
        return;
    // Overscrolling gives a negative distance, which counts as 0. The limit itself is still too
    // far.
    if (std::max(0.0, distanceToEnd) < m_timings.loadMoreDistance)
        loadMore();
}

void AppSelectionScreenState::reloadIcons()
{
    // Outdates the icon run in progress. The new run gets a copy of the rows and starts again from
    // the first.
    const quint64 generation = ++m_iconGeneration;
    spawnLogged(loadIcons(m_rows.apps(), generation), QStringLiteral("Loading app icons"));
}

QCoro::Task<> AppSelectionScreenState::loadIcons(QList<InstalledApp> apps, quint64 generation)
{
    if (!m_loaders.iconLoader)
        co_return;
    QPointer<AppSelectionScreenState> self(this);
    // A batch of 0 would keep the loop below from ever advancing.
    const int batch = std::max(1, m_timings.iconBatch);
    auto loader = m_loaders.iconLoader;
    for (int first = 0; first < apps.size(); first += batch) {
        std::vector<QCoro::Task<std::optional<QByteArray>>> loads;
        // The last index is inclusive: 45 applications in batches of 20 give 0 to 19, 20 to 39 and
        // 40 to 44.
        const int last = std::min<int>(first + batch, int(apps.size())) - 1;
        // All loads of a batch are created before the first is awaited, so they can overlap.
        for (int i = first; i <= last; ++i)
            loads.push_back(loader(apps[i]));
        for (auto &load : loads) {
            Outcome<std::optional<QByteArray>> done = co_await outcomeOf(std::move(load));
            // The bytes are not used here: iconsChanged() makes the view ask iconUrl again. One
            // failed icon does not stop the others.
            Q_UNUSED(done);
        }
        // Row numbers are valid only for the list this run was started with, so an outdated run
        // must not announce them.
        if (!self || m_iconGeneration != generation)
            co_return;
        m_rows.iconsChanged(first, last);
    }
}

void AppSelectionScreenState::toggleSelection(const QString &id)
{
    // Ids are compared exactly here, unlike when pages are merged.
    if (m_selected.contains(id))
        m_selected.removeAll(id);
    else
        m_selected << id;
    // Follows the change of the selection, because the model asks it again when the view rereads
    // the tick.
    m_rows.checkedChanged(id);
    emit counterChanged();
}

void AppSelectionScreenState::reset()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    m_rows.allCheckedChanged();
    emit counterChanged();
}

} // namespace tavin
