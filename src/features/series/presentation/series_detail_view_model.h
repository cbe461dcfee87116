#pragma once

#include "domain/models/iptv_series.h"
#include "features/catalog/presentation/catalog_page_model.h"
#include "features/series/data/demo_series.h"
#include "features/series/data/xtream_series_episode_service.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace solvanta {

// Everything the series detail page shows and does. The page names the series key and the season
// of its route and hands over the application's controllers and router. The model picks the view
// (a catalog series, else a demonstration series of that id, else not found), loads the seasons of
// a series that has none of its own from the Xtream server while it lives (a newer series or the
// model's end drops an older answer), composes every text in the current language and plays an
// episode with the whole series as the player's queue.
class SeriesDetailViewModel : public solvanta::CatalogPageModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString seriesId READ seriesId WRITE setSeriesId NOTIFY seriesIdChanged FINAL)
    // The route's season number, or undefined.
    Q_PROPERTY(QVariant season READ season WRITE setSeason NOTIFY seasonChanged FINAL)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY layoutChanged FINAL)

    // "catalog", "demo" or "notFound".
    Q_PROPERTY(QString view READ view NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString facts READ facts NOTIFY contentChanged FINAL)
    Q_PROPERTY(bool favorite READ favorite NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString favoriteLabel READ favoriteLabel NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString backTooltip READ backTooltip NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString notFoundText READ notFoundText NOTIFY contentChanged FINAL)

    // Catalog series.
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString heroSeed READ heroSeed NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString playFirstLabel READ playFirstLabel NOTIFY contentChanged FINAL)
    Q_PROPERTY(bool canPlayFirst READ canPlayFirst NOTIFY contentChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged FINAL)
    // "loading", "empty" or "list", with the message of the first two.
    Q_PROPERTY(QString seasonsState READ seasonsState NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString seasonsMessage READ seasonsMessage NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString episodesState READ episodesState NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString episodesMessage READ episodesMessage NOTIFY contentChanged FINAL)
    // Maps of "number", "title", "subtitle" and "selected" (the displayed season).
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY contentChanged FINAL)
    // The episodes of the displayed season: maps of "id", "label" (S01 E05), "title" and "group".
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString playEpisodeLabel READ playEpisodeLabel NOTIFY contentChanged FINAL)
    Q_PROPERTY(int selectedSeason READ selectedSeason NOTIFY contentChanged FINAL)

    // Demonstration series.
    Q_PROPERTY(QString description READ description NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList colors READ colors NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString demoSeed READ demoSeed NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString episodesHeading READ episodesHeading NOTIFY contentChanged FINAL)
    Q_PROPERTY(QStringList seasonNames READ seasonNames NOTIFY contentChanged FINAL)
    Q_PROPERTY(int demoSeasonIndex READ demoSeasonIndex NOTIFY contentChanged FINAL)
    // Maps of "title" (number and title), "details" (minutes and description) and "progress".
    Q_PROPERTY(QVariantList demoEpisodes READ demoEpisodes NOTIFY contentChanged FINAL)

    // Layout of the header band: compact below a window height of 620.
    Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int bandHeight READ bandHeight NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int posterWidth READ posterWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int posterHeight READ posterHeight NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int titleSize READ titleSize NOTIFY layoutChanged FINAL)

public:
    static constexpr int compactBelowHeight = 620;

    explicit SeriesDetailViewModel(QObject* parent = nullptr);
    // With a chosen season loader (the default one asks the active Xtream account).
    explicit SeriesDetailViewModel(XtreamSeriesEpisodeService service, QObject* parent = nullptr);

    // Made by QML: the series is looked up once every property of the page is set, so that the
    // route's season counts however the properties are ordered.
    void classBegin() override { m_complete = false; }
    void componentComplete() override;

    QString seriesId() const { return m_seriesId; }
    void setSeriesId(const QString& id);
    QVariant season() const { return m_season ? QVariant(*m_season) : QVariant(); }
    void setSeason(const QVariant& season);
    qreal windowHeight() const { return m_windowHeight; }
    void setWindowHeight(qreal height);

    QString view() const;
    QString title() const;
    QString facts() const;
    bool favorite() const;
    QString favoriteLabel() const;
    QString backTooltip() const;
    QString notFoundText() const;
    QString posterUrl() const;
    QString heroSeed() const;
    QString playFirstLabel() const;
    bool canPlayFirst() const;
    bool loading() const { return m_loading; }
    QString seasonsState() const;
    QString seasonsMessage() const;
    QString episodesState() const;
    QString episodesMessage() const;
    QVariantList seasons() const;
    QVariantList episodes() const;
    QString playEpisodeLabel() const;
    int selectedSeason() const { return m_selectedSeason; }
    QString description() const;
    QVariantList colors() const;
    QString demoSeed() const;
    QString episodesHeading() const;
    QStringList seasonNames() const;
    int demoSeasonIndex() const;
    QVariantList demoEpisodes() const;
    bool compact() const { return m_windowHeight < compactBelowHeight; }
    int bandHeight() const { return compact() ? 230 : 330; }
    int posterWidth() const { return compact() ? 86 : 128; }
    int posterHeight() const { return compact() ? 128 : 190; }
    int titleSize() const { return compact() ? 24 : 34; }

    // The id the star toggles: the first episode's id, else the first entry id, else the key.
    QString favoriteId() const;

    Q_INVOKABLE void selectSeason(int number);
    // Plays the episode of that row of the displayed season.
    Q_INVOKABLE void playEpisode(int row);
    // Plays the first episode of the displayed season.
    Q_INVOKABLE void playFirst();
    Q_INVOKABLE void toggleFavorite();
    // Demonstration series: the season of that index in the drop-down.
    Q_INVOKABLE void selectDemoSeason(int index);
    // Replaces the location with the series library.
    Q_INVOKABLE void back();

signals:
    void seriesIdChanged();
    void seasonChanged();
    void contentChanged();
    void layoutChanged();

protected:
    void onCatalogChanged() override { refresh(); }
    void onPreferencesChanged() override { emit contentChanged(); }

private:
    void refresh();
    // Selected season and season loading as on opening the page for this series.
    void setUp(const IptvSeries& series);
    QCoro::Task<void> loadSeasons(IptvSeries series, quint64 generation);
    bool hasOwnSeasons() const { return m_series && !m_series->seasons().isEmpty(); }
    const QList<IptvSeason>& shownSeasons() const;
    // The season on screen: the one of the selected number, else the first; none when there is none.
    const IptvSeason* displayedSeason() const;
    void play(const IptvEpisode& episode);

    XtreamSeriesEpisodeService m_service;
    QString m_seriesId;
    std::optional<int> m_season;
    qreal m_windowHeight = 720;

    std::optional<IptvSeries> m_series;
    std::optional<SeriesItem> m_demo;
    int m_selectedSeason = 1;
    QList<IptvSeason> m_loadedSeasons;
    bool m_loading = false;
    bool m_complete = true;
    quint64 m_generation = 0;
};

} // namespace solvanta
