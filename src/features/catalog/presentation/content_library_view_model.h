#pragma once

#include "core/widgets/media_category_list_model.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/catalog/presentation/library_entry_list_model.h"
#include "features/catalog/presentation/library_index.h"
#include "features/catalog/presentation/library_series_list_model.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace solvanta {

class Navigator;

// Everything the movie and the series library decide: which items the grid shows (category,
// committed search text, sort), the sidebar's categories with their counts, the grid's identity,
// and where a tile leads. The page binds to it and forwards clicks and typing.
//
// It reads the catalog (the movie entries or the grouped series), the favorites and the history,
// and computes once per change of any of them or of the query: several changes within one turn of
// the event loop make one computation. The computation runs on a worker over shared copies; a
// result that arrives after a newer change has been asked for is dropped. What lower-casing and
// sorting every name costs is paid once per new catalog list, not per query.
//
// Typed search text is committed 250 ms after the last keystroke; destroying the model (leaving
// the page) drops a pending commit.
class ContentLibraryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvanta::CatalogController* catalog READ catalog WRITE setCatalog NOTIFY catalogChanged FINAL)
    Q_PROPERTY(solvanta::AppPreferencesController* preferences READ preferences WRITE setPreferences NOTIFY
                   preferencesChanged FINAL)
    // The router (a Navigator) through which tiles open their detail pages.
    Q_PROPERTY(QObject* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged FINAL)
    // "movie" or "series".
    Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY contentTypeChanged FINAL)
    Q_PROPERTY(bool isSeries READ isSeries NOTIFY contentTypeChanged FINAL)

    Q_PROPERTY(solvanta::LibraryEntryListModel* entries READ entries CONSTANT FINAL)
    Q_PROPERTY(solvanta::LibrarySeriesListModel* series READ series CONSTANT FINAL)
    Q_PROPERTY(solvanta::MediaCategoryListModel* categories READ categories CONSTANT FINAL)

    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged FINAL)
    // The selected category id, or null for none.
    Q_PROPERTY(QVariant selectedCategory READ selectedCategory NOTIFY selectedCategoryChanged FINAL)
    Q_PROPERTY(int sort READ sortIndex WRITE setSortIndex NOTIFY sortChanged FINAL)
    Q_PROPERTY(QStringList sortOptions READ sortOptions CONSTANT FINAL)
    Q_PROPERTY(QString gridIdentity READ gridIdentity NOTIFY gridIdentityChanged FINAL)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY resultChanged FINAL)
    // The page's heading and the count beside it, in the current language.
    Q_PROPERTY(QString heading READ heading NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString countText READ countText NOTIFY textsChanged FINAL)
    // The first result is there.
    Q_PROPERTY(bool ready READ ready NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY catalogStateChanged FINAL)
    Q_PROPERTY(int processed READ processed NOTIFY catalogStateChanged FINAL)

public:
    static constexpr int searchDebounceMs = 250;

    explicit ContentLibraryViewModel(QObject* parent = nullptr);
    ~ContentLibraryViewModel() override;

    CatalogController* catalog() const { return m_catalog; }
    void setCatalog(CatalogController* catalog);
    AppPreferencesController* preferences() const { return m_preferences; }
    void setPreferences(AppPreferencesController* preferences);
    QObject* navigator() const { return m_navigatorObject; }
    void setNavigator(QObject* navigator);
    QString contentType() const { return m_contentType; }
    void setContentType(const QString& type);
    bool isSeries() const { return m_contentType == QLatin1String("series"); }

    LibraryEntryListModel* entries() const { return m_entries; }
    LibrarySeriesListModel* series() const { return m_series; }
    MediaCategoryListModel* categories() const { return m_categories; }

    QString searchText() const { return m_query.search; }
    QVariant selectedCategory() const;
    int sortIndex() const { return int(m_query.sort); }
    void setSortIndex(int sort);
    static QStringList sortOptions();
    QString gridIdentity() const;
    int visibleCount() const { return m_visibleCount; }
    QString heading() const;
    QString countText() const;
    bool ready() const { return m_ready; }
    bool loading() const { return m_catalog && m_catalog->loading(); }
    int processed() const { return m_catalog ? int(m_catalog->processed()) : 0; }

    // Typed text: committed as the search text once no more is typed for 250 ms.
    Q_INVOKABLE void typeSearch(const QString& text);
    // null/undefined for everything, else a category id.
    Q_INVOKABLE void selectCategory(const QVariant& id);
    // Opens the detail page of the tile in that row.
    Q_INVOKABLE void openItem(int row);
    // Toggles the favorite of that row's movie, or the favorite id of that row's series.
    Q_INVOKABLE void toggleFavorite(int row);
    Q_INVOKABLE void refresh();

    // The location a tile of this library opens.
    static QString movieLocation(const QString& entryId);
    static QString seriesLocation(const QString& seriesKey);

signals:
    void catalogChanged();
    void preferencesChanged();
    void navigatorChanged();
    void contentTypeChanged();
    void searchTextChanged();
    void selectedCategoryChanged();
    void sortChanged();
    void gridIdentityChanged();
    void resultChanged();
    void catalogStateChanged();
    void textsChanged();

private:
    struct Outcome;
    // The labels of the first three sidebar items and the series subtitles' units, in the current
    // language; recomputes what shows them when they change.
    void applyTexts();
    void followCatalog();
    void followPreferences();
    void schedule();
    void compute();
    void apply(quint64 generation, const std::shared_ptr<Outcome>& outcome);

    QPointer<CatalogController> m_catalog;
    QPointer<AppPreferencesController> m_preferences;
    QPointer<QObject> m_navigatorObject;
    QString m_contentType = QStringLiteral("movie");
    QString m_allLabel;
    QString m_favoritesLabel;
    QString m_historyLabel;
    LibrarySeriesListModel::Units m_units;

    LibraryEntryListModel* m_entries;
    LibrarySeriesListModel* m_series;
    MediaCategoryListModel* m_categories;

    LibraryQuery m_query;
    QString m_typed;
    QTimer m_debounce;

    // What the last computation read, to tell a real change from a repeated signal.
    QList<IptvEntry> m_sourceEntries;
    QList<IptvSeries> m_sourceSeries;
    QStringList m_favoriteIds;
    QStringList m_historyIds;

    quint64 m_generation = 0;
    bool m_scheduled = false;
    bool m_ready = false;
    int m_visibleCount = 0;
};

} // namespace solvanta
