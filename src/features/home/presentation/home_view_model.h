#pragma once

#include "features/catalog/presentation/catalog_page_model.h"
#include "features/home/presentation/home_ranking.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <qcoro/qcorotask.h>

namespace solvanta {

class PlaybackDataController;

// Everything the home page shows and does: the header's playlist status, the recommendations
// filtered by the home search, the live highlights and the titles to continue.
//
// The rows are computed on a background worker from copies of the catalog, the favorites and
// history and the playback data, once per change of one of them (changes made in one turn of the
// event loop count once); every movie, series and channel is scored once per computation. Typing
// in the search only filters the last ranking again. A result that arrives after a newer change
// was made is dropped. The search lives and dies with the model, so every visit starts empty.
class HomeViewModel : public solvanta::CatalogPageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::PlaybackDataController* playbackData MEMBER m_playbackData WRITE setPlaybackData
                   NOTIFY inputsChanged FINAL)
    Q_PROPERTY(qreal scrollStep READ scrollStepValue CONSTANT FINAL)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged FINAL)

    // Header: the first enabled playlist, when there is one.
    Q_PROPERTY(bool hasPlaylist READ hasPlaylist NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString playlistLabel READ playlistLabel NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString expiryLine READ expiryLine NOTIFY headerChanged FINAL)
    Q_PROPERTY(bool expired READ expired NOTIFY headerChanged FINAL)

    // Rows. Each list holds maps for its cards; each message is empty while its list has cards.
    Q_PROPERTY(bool noRecommendations READ noRecommendations NOTIFY stripsChanged FINAL)
    Q_PROPERTY(QVariantList movies READ movies NOTIFY stripsChanged FINAL)
    Q_PROPERTY(QString moviesMessage READ moviesMessage NOTIFY stripsChanged FINAL)
    Q_PROPERTY(QVariantList series READ series NOTIFY stripsChanged FINAL)
    Q_PROPERTY(QString seriesMessage READ seriesMessage NOTIFY stripsChanged FINAL)
    Q_PROPERTY(QVariantList live READ live NOTIFY stripsChanged FINAL)
    Q_PROPERTY(QString liveMessage READ liveMessage NOTIFY stripsChanged FINAL)
    Q_PROPERTY(QVariantList continueItems READ continueItems NOTIFY stripsChanged FINAL)
    Q_PROPERTY(QString continueMessage READ continueMessage NOTIFY stripsChanged FINAL)
    // How many computations have been published (tests and benchmarks wait on it).
    Q_PROPERTY(int publishedCount READ publishedCount NOTIFY stripsChanged FINAL)

public:
    // How far a scroll button moves its strip.
    static constexpr qreal scrollStep = 528;
    // From this header width on, the search field stands beside the greeting.
    static constexpr qreal wideHeaderFrom = 680;

    explicit HomeViewModel(QObject* parent = nullptr);
    ~HomeViewModel() override;

    void setPlaybackData(PlaybackDataController* playbackData);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    bool hasPlaylist() const { return m_hasPlaylist; }
    QString playlistLabel() const;
    QString playlistName() const { return m_playlistName; }
    QString expiryLine() const;
    bool expired() const { return m_expired; }

    bool noRecommendations() const;
    QVariantList movies() const { return m_movieCards; }
    QString moviesMessage() const;
    QVariantList series() const { return m_seriesCards; }
    QString seriesMessage() const;
    QVariantList live() const { return m_liveCards; }
    QString liveMessage() const;
    QVariantList continueItems() const { return m_continueCards; }
    QString continueMessage() const;
    int publishedCount() const { return m_publishedCount; }

    // The last published rows, for tests.
    const home::HomePicks& picks() const { return m_picks; }
    const home::HomeRanking* ranking() const { return m_ranking.get(); }

    // A series card opens the series page; a movie card adds the movie to the history and plays it.
    Q_INVOKABLE void openMovie(int index);
    Q_INVOKABLE void openSeries(int index);
    Q_INVOKABLE void openLive(int index);
    Q_INVOKABLE void showAllLive();
    // Plays the title at its saved position; nothing happens when the catalog no longer has it.
    Q_INVOKABLE void continueAt(int index);

    // Where a strip scrolled from `offset` by `delta` comes to rest: within 0 and `maxOffset`.
    Q_INVOKABLE static qreal scrollTarget(qreal offset, qreal delta, qreal maxOffset);
    static qreal scrollStepValue() { return scrollStep; }
    Q_INVOKABLE static bool headerWide(qreal width) { return width >= wideHeaderFrom; }

signals:
    void searchTextChanged();
    void headerChanged();
    void stripsChanged();

protected:
    void onCatalogChanged() override;
    void onPreferencesChanged() override;
    void onPreferencesReplaced() override;
    void onPlaylistsChanged() override;

private:
    void sourcesChanged();
    // Computes in the next turn of the event loop: several changes of one turn count once.
    void schedule();
    void computeNow();
    QCoro::Task<void> compute(quint64 generation, bool reuseRanking);
    void rebuildCards();
    void play(const IptvEntry& entry);

    QPointer<PlaybackDataController> m_playbackData;
    QString m_searchText;

    // What the last ranking was computed from, so that unrelated changes do not start another.
    const void* m_entriesData = nullptr;
    qsizetype m_entriesSize = -1;
    const void* m_seriesData = nullptr;
    qsizetype m_seriesSize = -1;
    QStringList m_favoriteIds;
    QStringList m_historyIds;

    bool m_hasPlaylist = false;
    QString m_playlistName;
    std::optional<DateTime> m_expiresAt;
    bool m_expired = false;

    quint64 m_generation = 0;
    bool m_scheduled = false;
    bool m_rankingStale = true;
    std::shared_ptr<const home::HomeRanking> m_ranking;
    home::HomePicks m_picks;
    bool m_anyMovies = false;
    bool m_anySeries = false;
    bool m_anyLive = false;
    int m_publishedCount = 0;
    QVariantList m_movieCards;
    QVariantList m_seriesCards;
    QVariantList m_liveCards;
    QVariantList m_continueCards;
};

} // namespace solvanta
