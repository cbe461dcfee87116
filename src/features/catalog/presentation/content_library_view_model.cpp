/*
 * Turns the catalog, the favorites, the history and the user's query into the rows of the library
 * grid and its sidebar. Changes to these lead to schedule(), which raises the generation number
 * and queues one compute() on the event loop. compute() copies the inputs into an Outcome, whose
 * run() does the work on a worker, and apply() moves the result into the list models if the
 * generation is still the same. The follow functions and most setters compare with the stored
 * value first, so that a repeated signal costs no new computation.
 */
#include "features/catalog/presentation/content_library_view_model.h"

#include "app/app_strings_scope.h"

#include "core/follow_controller.h"
#include "core/navigation/navigator.h"
#include "core/navigation/uri_component.h"
#include "core/worker.h"

#include <QSet>

namespace solvanta {

namespace {

// Gives the stable text for the sort inside gridIdentity(), independent of the labels in
// sortOptions().
QString sortName(MediaSort sort) {
    switch (sort) {
    case MediaSort::standard:
        return QStringLiteral("standard");
    case MediaSort::nameAsc:
        return QStringLiteral("nameAsc");
    case MediaSort::nameDesc:
        return QStringLiteral("nameDesc");
    }
    return {};
}

QSet<QString> setOf(const QStringList& ids) {
    return QSet<QString>(ids.cbegin(), ids.cend());
}

} // namespace

// What one computation reads (copies and shared lists) and what it gives back.
struct ContentLibraryViewModel::Outcome {
    // Input.
    bool series = false;
    // run() reads only the list that `series` selects.
    QList<IptvEntry> entries;
    QList<IptvSeries> seriesList;
    // Null without a catalog; run() then builds an index of its own.
    std::shared_ptr<LibraryIndexCache> indexes;
    QStringList favoriteIds;
    QStringList historyIds;
    LibraryQuery query;
    QString allLabel, favoritesLabel, historyLabel;
    // Output.
    QList<MediaCategory> categories;
    QList<IptvEntry> visibleEntries;
    QList<IptvSeries> visibleSeries;

    // Runs off the main thread and therefore works on the fields of this object alone, never on
    // the view model or its controllers.
    void run() {
        const std::shared_ptr<const LibraryIndex> index =
            indexes ? (series ? indexes->of(seriesList) : indexes->of(entries))
                    : std::make_shared<const LibraryIndex>(series ? LibraryIndex::ofSeries(seriesList)
                                                                  : LibraryIndex::ofEntries(entries));
        const LibraryMarks marks = LibraryMarks::of(*index, favoriteIds, historyIds);
        const std::vector<GroupCount> groups = groupCounts(*index);
        // Three fixed items precede the groups, so 12 groups make room for 15.
        categories.reserve(qsizetype(groups.size()) + 3);
        // The first item has no id, which matches an unset query category. The counts are taken
        // without the query, so a search or another sort leaves them as they are.
        categories << MediaCategory{std::nullopt, allLabel, index->size, QStringLiteral("grid")}
                   << MediaCategory{favoritesCategoryId, favoritesLabel, marks.favoriteCount,
                                    QStringLiteral("starOutline")}
                   << MediaCategory{historyCategoryId, historyLabel, marks.watchedCount,
                                    QStringLiteral("history")};
        for (const GroupCount& g : groups) {
            categories << MediaCategory{g.group, g.group, g.count, QString()};
        }
        // The numbers are positions in the list the index was built from, so they must be looked
        // up in that same list; rows are appended in the order given.
        const std::vector<int> visible = visibleItems(*index, marks, query);
        if (series) {
            visibleSeries.reserve(qsizetype(visible.size()));
            for (int i : visible) {
                visibleSeries << seriesList[i];
            }
        } else {
            visibleEntries.reserve(qsizetype(visible.size()));
            for (int i : visible) {
                visibleEntries << entries[i];
            }
        }
    }
};

ContentLibraryViewModel::ContentLibraryViewModel(QObject* parent)
    : QObject(parent)
    , m_entries(new LibraryEntryListModel(this))
    , m_series(new LibrarySeriesListModel(this))
    , m_categories(new MediaCategoryListModel(this)) {
    // The heading and the count text read the strings when asked and need only a signal. The
    // labels and units are stored, so applyTexts() has to fetch them again.
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this,
            &ContentLibraryViewModel::textsChanged);
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this,
            &ContentLibraryViewModel::applyTexts);
    // The heading depends on the content type and the count text on the result, so both changes
    // count as changed texts.
    connect(this, &ContentLibraryViewModel::contentTypeChanged, this, &ContentLibraryViewModel::textsChanged);
    connect(this, &ContentLibraryViewModel::resultChanged, this, &ContentLibraryViewModel::textsChanged);
    m_debounce.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the search promises its full quiet time.
    m_debounce.setTimerType(Qt::PreciseTimer);
    m_debounce.setInterval(searchDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        // Text that is back at the committed search when the timer fires, such as "ab", "abc",
        // "ab" typed quickly, starts no computation.
        if (m_typed == m_query.search) {
            return;
        }
        m_query.search = m_typed;
        emit searchTextChanged();
        schedule();
    });
    // The labels start out empty, so the first texts that are not also queue a computation.
    applyTexts();
}

ContentLibraryViewModel::~ContentLibraryViewModel() = default;

void ContentLibraryViewModel::setCatalog(CatalogController* catalog) {
    if (followController(m_catalog, catalog, this, &ContentLibraryViewModel::followCatalog)) {
        emit catalogChanged();
        emit catalogStateChanged();
        followCatalog();
    }
}

void ContentLibraryViewModel::setPreferences(AppPreferencesController* preferences) {
    if (followController(m_preferences, preferences, this, &ContentLibraryViewModel::followPreferences)) {
        emit preferencesChanged();
        followPreferences();
    }
}

void ContentLibraryViewModel::setNavigator(QObject* navigator) {
    if (navigator == m_navigatorObject) {
        return;
    }
    m_navigatorObject = navigator;
    emit navigatorChanged();
}

void ContentLibraryViewModel::setContentType(const QString& type) {
    if (type == m_contentType) {
        return;
    }
    m_contentType = type;
    emit contentTypeChanged();
    emit gridIdentityChanged();
    followCatalog();
    applyTexts();
    // followCatalog() and applyTexts() may find nothing new, for instance when both lists are
    // empty, yet the result still belongs to the old type. Requests within the same turn join the
    // one already queued.
    schedule();
}

void ContentLibraryViewModel::applyTexts() {
    const AppStrings s = AppStringsScope::instance().strings();
    QString all = isSeries() ? s.allSeries() : s.allMovies();
    QString favorites = s.favorites();
    QString history = s.recentlyWatched();
    LibrarySeriesListModel::Units units;
    units.seasons = s.text(u"seasonsUnit");
    units.episodes = s.text(u"episodesUnit");
    units.loadOnOpening = s.text(u"Staffeln & Episoden laden beim Oeffnen");
    // The units only affect the series model and go straight to it, whereas the labels below are
    // part of the computed categories and need a new run.
    if (units != m_units) {
        m_units = units;
        m_series->setUnits(std::move(units));
    }
    if (all != m_allLabel || favorites != m_favoritesLabel || history != m_historyLabel) {
        m_allLabel = std::move(all);
        m_favoritesLabel = std::move(favorites);
        m_historyLabel = std::move(history);
        schedule();
    }
}

QVariant ContentLibraryViewModel::selectedCategory() const {
    return m_query.category ? QVariant(*m_query.category) : QVariant();
}

void ContentLibraryViewModel::selectCategory(const QVariant& id) {
    std::optional<QString> next;
    // QML's undefined arrives as an invalid variant and its null as a null one; both clear the
    // category.
    if (id.isValid() && !id.isNull()) {
        next = id.toString();
    }
    if (next == m_query.category) {
        return;
    }
    m_query.category = std::move(next);
    // The sidebar marks the selection at once; the grid follows when the result arrives.
    m_categories->setSelected(m_query.category);
    emit selectedCategoryChanged();
    emit gridIdentityChanged();
    schedule();
}

void ContentLibraryViewModel::setSortIndex(int sort) {
    // Checked before the cast, with standard as the lowest and nameDesc as the highest accepted
    // value; an enumerator added outside that range would be refused.
    if (sort < int(MediaSort::standard) || sort > int(MediaSort::nameDesc) || sort == int(m_query.sort)) {
        return;
    }
    m_query.sort = MediaSort(sort);
    emit sortChanged();
    emit gridIdentityChanged();
    schedule();
}

QStringList ContentLibraryViewModel::sortOptions() {
    // Listed as standard, nameAsc, nameDesc; a view that passes the position on as the sort index
    // needs MediaSort to count in the same order.
    return {QStringLiteral("Standard"), QStringLiteral("Name A\u2013Z"), QStringLiteral("Name Z\u2013A")};
}

QString ContentLibraryViewModel::gridIdentity() const {
    // Series without a category in standard sort give "series--standard", movies of the group
    // "Drama" sorted downwards "movie-Drama-nameDesc". The search text is left out, so typing
    // keeps the identity.
    const QString tail = m_query.category.value_or(QString()) + QLatin1Char('-') + sortName(m_query.sort);
    return isSeries() ? QStringLiteral("series-") + tail : m_contentType + QLatin1Char('-') + tail;
}

void ContentLibraryViewModel::typeSearch(const QString& text) {
    // Kept apart from the committed search, so a sort or category change during the quiet time
    // still computes with the old text.
    m_typed = text;
    m_debounce.start(); // restarts a pending commit
}

QString ContentLibraryViewModel::movieLocation(const QString& entryId) {
    return QStringLiteral("/movies/") + uriComponent(entryId);
}

QString ContentLibraryViewModel::seriesLocation(const QString& seriesKey) {
    return QStringLiteral("/series/") + uriComponent(seriesKey);
}

void ContentLibraryViewModel::openItem(int row) {
    auto* navigator = dynamic_cast<Navigator*>(m_navigatorObject.data());
    if (!navigator) {
        return;
    }
    // The row comes from the view and need not fit the current result: a series lookup may give
    // nothing, and a movie row is checked against the row count.
    if (isSeries()) {
        if (const auto s = m_series->seriesAt(row)) {
            navigator->push(seriesLocation(s->key()));
        }
    } else if (row >= 0 && row < m_entries->rowCount()) {
        navigator->push(movieLocation(m_entries->entryAt(row).id()));
    }
}

void ContentLibraryViewModel::toggleFavorite(int row) {
    if (!m_preferences) {
        return;
    }
    // Only the preferences are changed here; the stars are redrawn by followPreferences().
    if (isSeries()) {
        if (const auto s = m_series->seriesAt(row)) {
            m_preferences->toggleFavorite(LibrarySeriesListModel::favoriteId(*s));
        }
    } else if (row >= 0 && row < m_entries->rowCount()) {
        m_preferences->toggleFavorite(m_entries->entryAt(row).id());
    }
}

void ContentLibraryViewModel::refresh() {
    if (m_catalog) {
        m_catalog->requestRefresh();
    }
}

void ContentLibraryViewModel::followCatalog() {
    // Sent before the early returns below, because the loading flag and the progress change while
    // the lists stay the same.
    emit catalogStateChanged();
    if (isSeries()) {
        const QList<IptvSeries> next = m_catalog ? m_catalog->groupedSeries() : QList<IptvSeries>();
        // Compares storage, not contents, so the check stays cheap for a large catalog.
        // m_sourceSeries keeps the old storage alive, so a new list cannot reuse its address.
        // Empty lists may differ in storage and are tested apart. Until the first result nothing
        // is skipped, so an empty catalog becomes ready too.
        if (m_ready && (next.isSharedWith(m_sourceSeries) || (next.isEmpty() && m_sourceSeries.isEmpty()))) {
            return;
        }
        m_sourceSeries = next;
        m_sourceEntries.clear();
    } else {
        const QList<IptvEntry> next = m_catalog ? m_catalog->movieEntries() : QList<IptvEntry>();
        if (m_ready &&
            (next.isSharedWith(m_sourceEntries) || (next.isEmpty() && m_sourceEntries.isEmpty()))) {
            return;
        }
        m_sourceEntries = next;
        m_sourceSeries.clear();
    }
    schedule();
}

void ContentLibraryViewModel::followPreferences() {
    const QStringList favorites = m_preferences ? m_preferences->favoriteIds() : QStringList();
    const QStringList history = m_preferences ? m_preferences->historyIds() : QStringList();
    // These lists are compared by content, so an equal list in new storage is no change.
    if (favorites == m_favoriteIds && history == m_historyIds && m_ready) {
        return;
    }
    // The stars follow at once; counts and the favorites and history categories with the result.
    if (favorites != m_favoriteIds) {
        m_entries->setFavoriteIds(setOf(favorites));
        m_series->setFavoriteIds(setOf(favorites));
    }
    m_favoriteIds = favorites;
    m_historyIds = history;
    schedule();
}

void ContentLibraryViewModel::schedule() {
    ++m_generation; // whatever is running now answers an older question
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    // Three changes in one turn raise the generation by three but queue one call. Qt drops that
    // call if this object is destroyed first.
    QMetaObject::invokeMethod(this, &ContentLibraryViewModel::compute, Qt::QueuedConnection);
}

void ContentLibraryViewModel::compute() {
    // Cleared first, so that a change made while the worker runs can queue the next computation.
    m_scheduled = false;
    auto outcome = std::make_shared<Outcome>();
    outcome->series = isSeries();
    outcome->entries = m_sourceEntries;
    outcome->seriesList = m_sourceSeries;
    if (m_catalog) {
        outcome->indexes = m_catalog->libraryIndexes();
    }
    outcome->favoriteIds = m_favoriteIds;
    outcome->historyIds = m_historyIds;
    outcome->query = m_query;
    outcome->allLabel = m_allLabel;
    outcome->favoritesLabel = m_favoritesLabel;
    outcome->historyLabel = m_historyLabel;

    // Read in the same turn as the inputs, so number and copies belong together. If 7 is captured
    // here and a new sort makes it 8, apply() drops the result for 7.
    const quint64 generation = m_generation;
    // Both lambdas share ownership of the outcome, and the worker's lambda does not capture this
    // object, so the work itself never touches the model.
    runOnWorkerThen(
        this, [outcome] { outcome->run(); }, [this, generation, outcome] { apply(generation, outcome); });
}

void ContentLibraryViewModel::apply(quint64 generation, const std::shared_ptr<Outcome>& outcome) {
    if (generation != m_generation) {
        return;
    }
    m_categories->setCategories(std::move(outcome->categories));
    // Counted before the lists are moved out below.
    const int count = int(outcome->series ? outcome->visibleSeries.size() : outcome->visibleEntries.size());
    // The model of the other type is emptied, so that it keeps no rows from before a change of
    // type.
    if (outcome->series) {
        m_series->show(std::move(outcome->visibleSeries));
        m_entries->show({});
    } else {
        m_entries->show(std::move(outcome->visibleEntries));
        m_series->show({});
    }
    m_visibleCount = count;
    // Set before the signal, so that handlers already see the model as ready; from now on the
    // follow functions may skip repeated signals.
    m_ready = true;
    emit resultChanged();
}

QString ContentLibraryViewModel::heading() const {
    const AppStrings s = AppStringsScope::instance().strings();
    return isSeries() ? s.series() : s.movies();
}

QString ContentLibraryViewModel::countText() const {
    const AppStrings s = AppStringsScope::instance().strings();
    return s.directed(QString::number(m_visibleCount) + QLatin1Char(' ') + s.contents());
}

} // namespace solvanta
