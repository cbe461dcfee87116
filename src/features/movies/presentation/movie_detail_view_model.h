#pragma once

#include "domain/models/iptv_entry.h"
#include "features/catalog/presentation/catalog_page_model.h"
#include "features/movies/data/demo_movies.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace solvanta {

// Everything the movie detail page shows and does. The page names the movie id and hands over the
// application's controllers and router; the model picks the view (a catalog movie, else a
// demonstration movie of that id, else not found), composes every text in the current language,
// lays out the content block for the window size, and carries out play, favorite and back.
//
// It follows the catalog's movie list, the favorites and the demonstration favorites, and tells QML
// of a change only when what it shows changed.
class MovieDetailViewModel : public solvanta::CatalogPageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString movieId READ movieId WRITE setMovieId NOTIFY movieIdChanged FINAL)

    // "catalog", "demo" or "notFound".
    Q_PROPERTY(QString view READ view NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged FINAL)
    // Small caption above the title; empty for none.
    Q_PROPERTY(QString caption READ caption NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString description READ description NOTIFY contentChanged FINAL)
    // Maps of "text" and "icon" (empty, or the name of an icon drawn small and amber before the text).
    Q_PROPERTY(QVariantList chips READ chips NOTIFY contentChanged FINAL)
    // The poster and backdrop address; empty for a demonstration movie.
    Q_PROPERTY(QString artworkUrl READ artworkUrl NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString posterSeed READ posterSeed NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString backdropSeed READ backdropSeed NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList posterColors READ posterColors NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList backdropColors READ backdropColors NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString posterIcon READ posterIcon NOTIFY contentChanged FINAL)
    Q_PROPERTY(bool favorite READ favorite NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString favoriteLabel READ favoriteLabel NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString backTooltip READ backTooltip NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString notFoundText READ notFoundText NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString backToMoviesLabel READ backToMoviesLabel NOTIFY contentChanged FINAL)

    // Layout: the window height and the width the content block may take.
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY layoutChanged FINAL)
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged FINAL)
    Q_PROPERTY(bool narrow READ narrow NOTIFY layoutChanged FINAL)
    // Poster above the text (narrow), else beside it.
    Q_PROPERTY(bool stacked READ narrow NOTIFY layoutChanged FINAL)
    // Side by side and centred (compact and not narrow), else aligned at the bottom.
    Q_PROPERTY(bool centred READ centred NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int posterWidth READ posterWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int posterHeight READ posterHeight NOTIFY layoutChanged FINAL)
    // Between the back button and the content block.
    Q_PROPERTY(int topGap READ topGap NOTIFY layoutChanged FINAL)
    // Between the poster and the text column.
    Q_PROPERTY(int blockGap READ blockGap NOTIFY layoutChanged FINAL)

public:
    static constexpr int compactBelowHeight = 620;
    static constexpr int narrowBelowWidth = 760;

    explicit MovieDetailViewModel(QObject* parent = nullptr);

    QString movieId() const { return m_movieId; }
    void setMovieId(const QString& id);

    QString view() const;
    QString title() const;
    QString caption() const;
    QString description() const;
    QVariantList chips() const;
    QString artworkUrl() const;
    QString posterSeed() const;
    QString backdropSeed() const;
    QVariantList posterColors() const;
    QVariantList backdropColors() const;
    QString posterIcon() const;
    bool favorite() const;
    QString favoriteLabel() const;
    QString playLabel() const;
    QString backTooltip() const;
    QString notFoundText() const;
    QString backToMoviesLabel() const;

    qreal windowHeight() const { return m_windowHeight; }
    void setWindowHeight(qreal height);
    qreal availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(qreal width);
    bool compact() const { return m_windowHeight < compactBelowHeight; }
    bool narrow() const { return m_availableWidth < narrowBelowWidth; }
    bool centred() const { return compact() && !narrow(); }
    bool smallPoster() const { return narrow() || compact(); }
    int posterWidth() const { return smallPoster() ? 150 : 230; }
    int posterHeight() const { return smallPoster() ? 225 : 345; }
    int topGap() const { return compact() ? 10 : 44; }
    int blockGap() const;

    // Catalog movie: adds it to the history and opens the player. Demonstration movie: asks for the
    // short message (messageRequested); nothing plays.
    Q_INVOKABLE void play();
    Q_INVOKABLE void toggleFavorite();
    // Replaces the location with the movie library.
    Q_INVOKABLE void back();

signals:
    void movieIdChanged();
    void contentChanged();
    void layoutChanged();
    // A short message for the bottom of the window.
    void messageRequested(const QString& text);

protected:
    void onCatalogChanged() override { refresh(); }
    void onPreferencesChanged() override { refresh(); }

private:
    // Looks the movie up again; tells QML only when the result differs.
    void refresh();

    QString m_movieId;
    qreal m_windowHeight = 720;
    qreal m_availableWidth = 1060;

    std::optional<IptvEntry> m_entry;
    std::optional<Movie> m_demo;
    bool m_favorite = false;
};

} // namespace solvanta
