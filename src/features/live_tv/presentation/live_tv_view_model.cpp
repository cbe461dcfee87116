/*
 * Turns the catalog's channels, the favorites, the history and the query into a category list and
 * the visible channels, and steers selection, preview and full player. A change is stored in a
 * member, then schedule() queues one compute(), which copies those members into an Outcome, runs
 * it on a worker and hands it to apply(); the generation number drops a result that a later change
 * overtook. Selection takes another path: select() updates the models and gives the preview its
 * inputs through updatePreview(), without recomputing the list. The last live channel is restored
 * once both the playback data and a non-empty channel list are there.
 */
#include "features/live_tv/presentation/live_tv_view_model.h"

#include "app/app_strings_scope.h"
#include "core/follow_controller.h"
#include "core/navigation/navigator.h"
#include "core/worker.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/guide/presentation/guide_clock.h"
#include "features/guide/presentation/guide_controller.h"
#include "features/player/presentation/playback_data_controller.h"
#include "features/player/presentation/player_navigation.h"
#include "features/player/presentation/player_session_holder.h"
#include "features/playlists/presentation/playlists_controller.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <QTimer>

namespace solvanta {

namespace {

// The position in this array is the index the page sends, while sortIndex() returns the enum value
// as a number, so the order here has to match the enum's values.
constexpr LiveCategorySort sorts[] = {LiveCategorySort::standard, LiveCategorySort::nameAsc,
                                      LiveCategorySort::nameDesc};

} // namespace

// What one computation reads (copies and shared lists) and what it gives back.
struct LiveTvViewModel::Outcome {
    // Input.
    QList<IptvEntry> channels;
    // Shared ownership keeps the cache alive for the worker even if the catalog controller goes
    // meanwhile. Null without a catalog; run() then builds an index of its own.
    std::shared_ptr<LibraryIndexCache> indexes;
    QStringList favoriteIds;
    QStringList historyIds;
    std::optional<QString> category;
    QString search;
    LiveCategorySort sort = LiveCategorySort::standard;
    QString title, favoritesLabel, historyLabel;
    // Output.
    QList<MediaCategory> categories;
    QList<IptvEntry> visible;

    // Runs on a worker, so it touches only the fields of this Outcome and never the view model.
    void run() {
        const std::shared_ptr<const LibraryIndex> index =
            indexes ? indexes->ofLive(channels)
                    : std::make_shared<const LibraryIndex>(LibraryIndex::ofEntries(channels));
        const LibraryMarks marks = LibraryMarks::of(*index, favoriteIds, historyIds);
        // One counter per group, found by the group number of each channel: group numbers 0, 1, 0
        // give counts 2 and 1.
        std::vector<qsizetype> counts(std::size_t(index->groups.size()), 0);
        for (int g : index->groupOf) {
            ++counts[std::size_t(g)];
        }
        const std::vector<int> groups = orderedLiveGroups(*index, sort);
        categories.reserve(qsizetype(groups.size()) + 3);
        // The three fixed items come first. The all-channels item has no id, which is the same
        // nullopt that m_category holds when no category is chosen.
        categories << MediaCategory{std::nullopt, title, index->size, QStringLiteral("broadcast")}
                   << MediaCategory{favoritesCategoryId, favoritesLabel, marks.favoriteCount,
                                    QStringLiteral("starOutline")}
                   << MediaCategory{historyCategoryId, historyLabel, marks.watchedCount,
                                    QStringLiteral("history")};
        for (int g : groups) {
            // A group's name serves as both its id and its label.
            categories << MediaCategory{index->groups[g], index->groups[g], counts[std::size_t(g)],
                                        QString()};
        }
        const std::vector<int> shown = visibleLiveChannels(*index, marks, category, search);
        visible.reserve(qsizetype(shown.size()));
        // The filter returns positions in the channel list, so they are valid only for the very
        // list the index was made from.
        for (int i : shown) {
            visible << channels[i];
        }
    }
};

LiveTvViewModel::LiveTvViewModel(QObject* parent)
    : CatalogPageModel(parent)
    , m_categories(new MediaCategoryListModel(this))
    , m_channels(new LiveChannelListModel(this))
    , m_preview(new LivePreviewController(this))
    , m_clock(new GuideClock(this))
    , m_previewGuide(new ChannelGuide(this)) {
    m_previewGuide->setClock(m_clock);
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this,
            &LiveTvViewModel::applyTexts);
    connect(this, &LiveTvViewModel::labelsChanged, this, &LiveTvViewModel::countTextChanged);
    connect(this, &LiveTvViewModel::resultChanged, this, &LiveTvViewModel::countTextChanged);
    // Fills the labels for the first time; new labels also queue a computation, so a first result
    // comes even if no catalog is ever set.
    applyTexts();
    connect(m_clock, &GuideClock::ticked, this, [this] { m_channels->setGuideTime(m_clock->now()); });
    m_preview->setOpenAction([this] { openSelected(); });
    // Called from the preview's dispose(). Without a selected channel or playback data the elapsed
    // time is dropped.
    m_preview->setWatchTimeAction([this](std::chrono::milliseconds elapsed) {
        if (m_selected && m_playbackData) {
            m_playbackData->addChannelWatchTime(m_selected->id(), elapsed);
        }
    });
}

LiveTvViewModel::~LiveTvViewModel() {
    // While the selection and the playback data are still here: the watch time goes to the channel
    // selected now.
    m_preview->dispose();
}

void LiveTvViewModel::setPlaybackData(PlaybackDataController* playbackData) {
    if (followController(m_playbackData, playbackData, this, &LiveTvViewModel::followPlaybackData)) {
        emit inputsChanged();
        // The data may have finished loading before it was set here, so the restore is tried at
        // once and not only on the next signal.
        followPlaybackData();
    }
}

GuideController* LiveTvViewModel::guides() const {
    return m_previewGuide->guides();
}

void LiveTvViewModel::setGuides(GuideController* guides) {
    if (guides == m_previewGuide->guides()) {
        return;
    }
    if (m_previewGuide->guides()) {
        // Drops just the connections from the old controller to this object; m_previewGuide looks
        // after its own.
        disconnect(m_previewGuide->guides(), nullptr, this, nullptr);
    }
    m_previewGuide->setGuides(guides);
    if (guides) {
        connect(guides, &GuideController::guideChanged, this, &LiveTvViewModel::followGuide);
    }
    emit inputsChanged();
    // The new controller may already hold a guide, and with none the rows must lose the old one,
    // so the rows are updated without waiting for guideChanged.
    followGuide();
}

void LiveTvViewModel::followGuide() {
    const GuideController* guides = m_previewGuide->guides();
    m_channels->setGuide(guides ? guides->guide() : nullptr, m_clock->now());
}

void LiveTvViewModel::applyTexts() {
    const AppStrings s = AppStringsScope::instance().strings();
    QString title = s.liveTv();
    QString favorites = s.favorites();
    QString history = s.recentlyWatched();
    // A language change that leaves these three texts as they were needs no new computation.
    if (title == m_title && favorites == m_favoritesLabel && history == m_historyLabel) {
        return;
    }
    m_title = std::move(title);
    m_favoritesLabel = std::move(favorites);
    m_historyLabel = std::move(history);
    emit labelsChanged();
    // The category labels are written by the worker as part of the result, so new texts reach the
    // sidebar only through another computation.
    schedule();
}

QString LiveTvViewModel::countText() const {
    return AppStringsScope::instance().strings().directed(QString::number(m_visibleCount) + QLatin1Char(' ') +
                                                          m_title);
}

QVariant LiveTvViewModel::selectedCategory() const {
    return m_category ? QVariant(*m_category) : QVariant();
}

void LiveTvViewModel::setCategory(std::optional<QString> id) {
    if (id == m_category) {
        return;
    }
    m_category = std::move(id);
    // The highlight moves at once; the channels of the new category follow with the result.
    m_categories->setSelected(m_category);
    emit selectedCategoryChanged();
    schedule();
}

void LiveTvViewModel::selectCategory(const QVariant& id) {
    // From QML, undefined arrives as an invalid variant and null as a valid but null one; both
    // mean all channels.
    setCategory(id.isValid() && !id.isNull() ? std::optional<QString>(id.toString()) : std::nullopt);
}

void LiveTvViewModel::setSearch(const QString& text) {
    if (text == m_search) {
        return;
    }
    m_search = text;
    emit searchChanged();
    schedule();
}

void LiveTvViewModel::setSortIndex(int sort) {
    if (sort < 0 || sort >= int(std::size(sorts)) || sort == int(m_sort)) {
        return;
    }
    m_sort = sorts[sort];
    emit sortChanged();
    schedule();
}

QStringList LiveTvViewModel::sortNames() {
    QStringList out;
    for (LiveCategorySort s : sorts) {
        out << liveCategorySortName(s);
    }
    return out;
}

QStringList LiveTvViewModel::sortLabelKeys() {
    QStringList out;
    for (LiveCategorySort s : sorts) {
        out << liveCategorySortLabel(s);
    }
    return out;
}

void LiveTvViewModel::setPageWidth(int width) {
    if (width == m_pageWidth) {
        return;
    }
    m_pageWidth = width;
    m_layout = LiveTvLayout::forPageWidth(width);
    emit layoutChanged();
}

bool LiveTvViewModel::loading() const {
    return catalog() && catalog()->loading();
}

// ---- Channels -----------------------------------------------------------------------------

void LiveTvViewModel::select(const IptvEntry& channel, bool autoplay) {
    m_selected = channel;
    // Both fields are set before selectionChanged, since that signal announces the channel id and
    // the autoplay flag together.
    m_previewAutoplay = autoplay;
    m_channels->setSelectedId(channel.id());
    m_previewGuide->setEntryId(channel.id());
    emit selectionChanged();
    updatePreview();
}

// Rebuilds the complete inputs from the current state. It may be called freely, because
// setInputs() ignores a call in which channel id, decoding and autoplay are unchanged.
void LiveTvViewModel::updatePreview() {
    LivePreviewController::Inputs inputs;
    inputs.channel = m_selected;
    inputs.autoplay = m_previewAutoplay;
    // Hardware decoding counts as on while there are no preferences.
    inputs.hardwareAcceleration = !preferences() || preferences()->hardwareAcceleration();
    inputs.localFilesAllowed = m_selected && sourceTypeOf(m_selected->id()) == PlaylistType::m3uFile;
    m_preview->setInputs(std::move(inputs));
}

void LiveTvViewModel::recordChannelStart(const IptvEntry& channel) {
    if (m_playbackData) {
        // Never fails; runs to its end on its own.
        m_playbackData->recordChannelStart(channel.id(), m_category);
    }
}

void LiveTvViewModel::selectChannel(int row) {
    if (row < 0 || row >= m_channels->rowCount()) {
        return;
    }
    // Row numbers count within the filtered list the view shows, not within the catalog's list.
    const IptvEntry channel = m_channels->entryAt(row);
    select(channel, true);
    if (preferences()) {
        preferences()->addHistory(channel.id());
    }
    recordChannelStart(channel);
}

void LiveTvViewModel::openChannel(int row) {
    if (row >= 0 && row < m_channels->rowCount()) {
        openFullscreen(m_channels->entryAt(row));
    }
}

void LiveTvViewModel::openSelected() {
    if (m_selected) {
        openFullscreen(*m_selected);
    }
}

// The channel is taken by value because the coroutine outlives its caller's arguments: the callers
// drop the task, which runs on after the suspension.
QCoro::Task<void> LiveTvViewModel::openFullscreen(IptvEntry channel) {
    // The page can be left while the preview stops, so no member may be touched after the wait
    // until this pointer has been checked.
    QPointer<LiveTvViewModel> self(this);
    co_await m_preview->stop();
    if (!self) {
        co_return;
    }
    // Keeps the preview waiting behind the full player, and also on return, until a channel is
    // selected with autoplay again.
    m_previewAutoplay = false;
    emit selectionChanged();
    updatePreview();
    if (preferences()) {
        preferences()->addHistory(channel.id());
    }
    Navigator* router = navigator();
    // Without a route or a player it ends here: the preview is already stopped and the history
    // written, but playerOpened is not emitted.
    if (!router || !player()) {
        co_return;
    }
    openPlayer(*router, *player(), channel, PlaybackOrigin::liveTv(channel.id(), m_category), {}, -1,
               std::nullopt, std::nullopt, std::chrono::microseconds::zero(), sourceTypeOf(channel.id()));
    emit playerOpened(channel.id());
}

void LiveTvViewModel::toggleFavorite(int row) {
    if (preferences() && row >= 0 && row < m_channels->rowCount()) {
        // The row is not changed here; its star follows when the preferences report the change to
        // onPreferencesChanged().
        preferences()->toggleFavorite(m_channels->entryAt(row).id());
    }
}

void LiveTvViewModel::refresh() {
    if (catalog() && !catalog()->loading()) {
        catalog()->requestRefresh();
    }
}

// ---- Restoring the last live channel ------------------------------------------------------

void LiveTvViewModel::maybeRestoreLastLive() {
    // Called from the catalog and from the playback data, whichever arrives last. The two flags
    // keep it to one queued attempt and one attempt in all.
    if (m_lastLiveRestored || m_restoreScheduled || !m_playbackData || !m_playbackData->isLoaded() ||
        m_sourceChannels.isEmpty()) {
        return;
    }
    m_restoreScheduled = true;
    // After the page has shown the list once.
    QTimer::singleShot(0, this, &LiveTvViewModel::restoreLastLive);
}

void LiveTvViewModel::restoreLastLive() {
    m_restoreScheduled = false;
    // Set before the checks below, so a missing last channel also uses up the attempt and a later
    // catalog change cannot move the selection.
    m_lastLiveRestored = true;
    if (!m_playbackData || !m_playbackData->state().lastLive) {
        return;
    }
    const LastLiveSelection last = *m_playbackData->state().lastLive;
    const auto found = std::find_if(m_sourceChannels.cbegin(), m_sourceChannels.cend(),
                                    [&](const IptvEntry& e) { return e.id() == last.channelId; });
    if (found == m_sourceChannels.cend()) {
        return;
    }
    const bool autoStart = preferences() && preferences()->autoStartLastLive();
    // The category comes first, because recordChannelStart() passes on whatever m_category holds
    // at that time.
    setCategory(last.groupId);
    // Without auto-start the channel is only selected: its preview waits and no start is counted.
    select(*found, autoStart);
    if (autoStart) {
        recordChannelStart(*found);
    }
}

// ---- Following the controllers -------------------------------------------------------------

void LiveTvViewModel::onCatalogChanged() {
    emit catalogStateChanged();
    const QList<IptvEntry> next = catalog() ? catalog()->liveEntries() : QList<IptvEntry>();
    // Shared data means the same list, which spares comparing the entries; two empty lists need
    // not share data, hence the second test. Before the first result nothing is skipped, so an
    // empty catalog also makes the page ready.
    if (m_ready && (next.isSharedWith(m_sourceChannels) || (next.isEmpty() && m_sourceChannels.isEmpty()))) {
        return;
    }
    m_sourceChannels = next;
    schedule();
    maybeRestoreLastLive();
}

void LiveTvViewModel::onPreferencesChanged() {
    // Stands before the early return below, which looks only at favorites and history.
    updatePreview(); // the hardware decoding may have changed
    const QStringList favorites = preferences() ? preferences()->favoriteIds() : QStringList();
    const QStringList history = preferences() ? preferences()->historyIds() : QStringList();
    if (favorites == m_favoriteIds && history == m_historyIds && m_ready) {
        return;
    }
    // The stars follow at once; the counts and the favorites and history categories with the result.
    if (favorites != m_favoriteIds) {
        m_channels->setFavoriteIds(QSet<QString>(favorites.cbegin(), favorites.cend()));
    }
    m_favoriteIds = favorites;
    m_historyIds = history;
    schedule();
}

void LiveTvViewModel::followPlaybackData() {
    maybeRestoreLastLive();
}

void LiveTvViewModel::schedule() {
    // Raised even when a computation is already queued. Two changes in one turn take it from 4 to
    // 6, compute() runs once and notes 6, and a worker result noted as 4 is dropped.
    ++m_generation; // whatever is running now answers an older question
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    // Queued, so that changes made later in the same turn of the event loop are still read by this
    // one computation.
    QMetaObject::invokeMethod(this, &LiveTvViewModel::compute, Qt::QueuedConnection);
}

void LiveTvViewModel::compute() {
    // Cleared before the members are read, so a change from here on queues a computation of its
    // own.
    m_scheduled = false;
    auto outcome = std::make_shared<Outcome>();
    outcome->channels = m_sourceChannels;
    if (catalog()) {
        outcome->indexes = catalog()->libraryIndexes();
    }
    outcome->favoriteIds = m_favoriteIds;
    outcome->historyIds = m_historyIds;
    outcome->category = m_category;
    outcome->search = m_search;
    outcome->sort = m_sort;
    outcome->title = m_title;
    outcome->favoritesLabel = m_favoritesLabel;
    outcome->historyLabel = m_historyLabel;

    // Taken together with the copies above, so it stands for exactly the state they hold.
    const quint64 generation = m_generation;
    runOnWorkerThen(
        this, [outcome] { outcome->run(); }, [this, generation, outcome] { apply(generation, outcome); });
}

void LiveTvViewModel::apply(quint64 generation, const std::shared_ptr<Outcome>& outcome) {
    if (generation != m_generation) {
        return;
    }
    m_categories->setCategories(std::move(outcome->categories));
    // The count is read before the list is moved away in the next step.
    m_visibleCount = int(outcome->visible.size());
    m_channels->show(std::move(outcome->visible));
    m_ready = true;
    // Comes last, because ready, visibleCount and countText are read again on this signal.
    emit resultChanged();
}

} // namespace solvanta
