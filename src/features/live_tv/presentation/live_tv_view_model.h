#pragma once

#include "core/widgets/media_category_list_model.h"
#include "features/catalog/presentation/catalog_page_model.h"
#include "features/guide/presentation/channel_guide.h"
#include "features/live_tv/presentation/live_channel_filter.h"
#include "features/live_tv/presentation/live_channel_list_model.h"
#include "features/live_tv/presentation/live_preview_controller.h"
#include "features/live_tv/presentation/live_tv_layout.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace solvanta {

class GuideClock;
class PlaybackDataController;

// Everything the live TV page decides: the sidebar's categories (all channels, favorites, recently
// watched, then the groups in the chosen order) with their counts, the visible channels of the
// selected category and the search, the selected channel and whether its preview may play, the
// last live channel selected again on the first visit after the playback data loaded, and opening
// a channel in the full player. The page binds to it and forwards clicks and typing.
//
// It reads the catalog's live channels, the favorites and the history, and computes once per change
// of any of them or of the query on a worker over shared copies (several changes within one turn of
// the event loop make one computation; a result overtaken by a newer change is dropped). The index
// of the channel list is built once per catalog list and kept by the catalog controller.
//
// The rows and the preview show the programme guide's now and next; one minute clock for the page
// moves them on, and the rows read their lines only while a view shows them.
//
// It owns the page's preview, which it disposes when it goes (leaving the page): the preview's watch
// time then goes to the channel selected at that moment.
class LiveTvViewModel : public solvanta::CatalogPageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::PlaybackDataController* playbackData READ playbackData WRITE setPlaybackData NOTIFY
                   inputsChanged FINAL)
    Q_PROPERTY(solvanta::GuideController* guides READ guides WRITE setGuides NOTIFY inputsChanged FINAL)

    // The title (also the label of the all-channels item) and the labels of the favorites and the
    // history items, in the current language.
    Q_PROPERTY(QString title READ title NOTIFY labelsChanged FINAL)

    Q_PROPERTY(solvanta::MediaCategoryListModel* categories READ categories CONSTANT FINAL)
    Q_PROPERTY(solvanta::LiveChannelListModel* channels READ channels CONSTANT FINAL)
    Q_PROPERTY(solvanta::LivePreviewController* preview READ preview CONSTANT FINAL)
    // The selected channel's guide, shown by the preview.
    Q_PROPERTY(solvanta::ChannelGuide* previewGuide READ previewGuide CONSTANT FINAL)

    // The selected category id, or null for all channels.
    Q_PROPERTY(QVariant selectedCategory READ selectedCategory NOTIFY selectedCategoryChanged FINAL)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged FINAL)
    // Position in `sortNames`.
    Q_PROPERTY(int sort READ sortIndex WRITE setSortIndex NOTIFY sortChanged FINAL)
    // The sort values' names ("standard", ...) and their labels as keys of the keyed texts.
    Q_PROPERTY(QStringList sortNames READ sortNames CONSTANT FINAL)
    Q_PROPERTY(QStringList sortLabelKeys READ sortLabelKeys CONSTANT FINAL)

    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY resultChanged FINAL)
    // The number of channels shown and the title, as the list's header reads them ("12 Live TV").
    Q_PROPERTY(QString countText READ countText NOTIFY countTextChanged FINAL)
    // The first result is there.
    Q_PROPERTY(bool ready READ ready NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY catalogStateChanged FINAL)
    Q_PROPERTY(QString selectedChannelId READ selectedChannelId NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool previewAutoplay READ previewAutoplay NOTIFY selectionChanged FINAL)

    // The page's width, which decides how it is shared (see LiveTvLayout).
    Q_PROPERTY(int pageWidth READ pageWidth WRITE setPageWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int sidebarWidth READ sidebarWidth CONSTANT FINAL)
    Q_PROPERTY(int channelColumnWidth READ channelColumnWidth NOTIFY layoutChanged FINAL)
    // The preview's channel name stands on a line of its own.
    Q_PROPERTY(bool stackedPreviewTitle READ stackedPreviewTitle NOTIFY layoutChanged FINAL)

public:
    explicit LiveTvViewModel(QObject* parent = nullptr);
    ~LiveTvViewModel() override;

    PlaybackDataController* playbackData() const { return m_playbackData; }
    void setPlaybackData(PlaybackDataController* playbackData);
    GuideController* guides() const;
    void setGuides(GuideController* guides);
    GuideClock* clock() const { return m_clock; }

    QString title() const { return m_title; }

    MediaCategoryListModel* categories() const { return m_categories; }
    LiveChannelListModel* channels() const { return m_channels; }
    LivePreviewController* preview() const { return m_preview; }
    ChannelGuide* previewGuide() const { return m_previewGuide; }

    QVariant selectedCategory() const;
    const std::optional<QString>& selectedCategoryId() const { return m_category; }
    QString search() const { return m_search; }
    void setSearch(const QString& text);
    int sortIndex() const { return int(m_sort); }
    void setSortIndex(int sort);
    static QStringList sortNames();
    static QStringList sortLabelKeys();
    int visibleCount() const { return m_visibleCount; }
    QString countText() const;
    bool ready() const { return m_ready; }
    bool loading() const;
    QString selectedChannelId() const { return m_selected ? m_selected->id() : QString(); }
    const std::optional<IptvEntry>& selectedChannel() const { return m_selected; }
    bool previewAutoplay() const { return m_previewAutoplay; }
    bool lastLiveRestored() const { return m_lastLiveRestored; }

    int pageWidth() const { return m_pageWidth; }
    void setPageWidth(int width);
    static int sidebarWidth() { return LiveTvLayout::sidebarWidth; }
    int channelColumnWidth() const { return m_layout.channelColumn; }
    bool stackedPreviewTitle() const { return m_layout.stackedTitle; }

    // null/undefined for all channels, else a category id. The selected channel stays.
    Q_INVOKABLE void selectCategory(const QVariant& id);
    // A single click on a row: select it, start its preview, remember it in the history and count a
    // start of the channel.
    Q_INVOKABLE void selectChannel(int row);
    // A double click on a row: the channel in the full player.
    Q_INVOKABLE void openChannel(int row);
    // The preview's full-screen button: the selected channel in the full player.
    Q_INVOKABLE void openSelected();
    Q_INVOKABLE void toggleFavorite(int row);
    Q_INVOKABLE void refresh();

signals:
    void labelsChanged();
    void countTextChanged();
    void selectedCategoryChanged();
    void searchChanged();
    void sortChanged();
    void resultChanged();
    void catalogStateChanged();
    void selectionChanged();
    void layoutChanged();
    // A channel was handed to the player route.
    void playerOpened(const QString& channelId);

protected:
    void onCatalogChanged() override;
    void onPreferencesChanged() override;

private:
    struct Outcome;
    // The title and the labels of the favorites and history items, in the current language.
    void applyTexts();
    void followPlaybackData();
    void followGuide();
    void schedule();
    void compute();
    void apply(quint64 generation, const std::shared_ptr<Outcome>& outcome);
    void setCategory(std::optional<QString> id);
    void select(const IptvEntry& channel, bool autoplay);
    void updatePreview();
    void maybeRestoreLastLive();
    void restoreLastLive();
    void recordChannelStart(const IptvEntry& channel);
    QCoro::Task<void> openFullscreen(IptvEntry channel);

    QPointer<PlaybackDataController> m_playbackData;

    QString m_title;
    QString m_favoritesLabel;
    QString m_historyLabel;

    MediaCategoryListModel* m_categories;
    LiveChannelListModel* m_channels;
    LivePreviewController* m_preview;
    GuideClock* m_clock;
    ChannelGuide* m_previewGuide;

    std::optional<QString> m_category;
    QString m_search;
    LiveCategorySort m_sort = LiveCategorySort::standard;
    std::optional<IptvEntry> m_selected;
    bool m_previewAutoplay = false;
    bool m_lastLiveRestored = false;
    bool m_restoreScheduled = false;

    // What the last computation read, to tell a real change from a repeated signal.
    QList<IptvEntry> m_sourceChannels;
    QStringList m_favoriteIds;
    QStringList m_historyIds;

    quint64 m_generation = 0;
    bool m_scheduled = false;
    bool m_ready = false;
    int m_visibleCount = 0;

    int m_pageWidth = 0;
    LiveTvLayout m_layout;
};

} // namespace solvanta
