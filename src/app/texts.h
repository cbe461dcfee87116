#pragma once

#include "app/app_strings.h"
#include "app/keyed_texts.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The one object through which QML asks for texts: `import Solvanta`, then `Texts.<name>`.
//
// Named texts are properties; keyed texts go through `Texts.keyed.text(key, values)`:
//
//     Label { text: Texts.settings }
//     Button { text: Texts.keyed.text("Erneut versuchen") }
//     Label { text: Texts.keyed.text("seasonEpisode", { season: 2, episode: 5 }) }
//
// Every property, `keyed` included, notifies languageChanged, so each binding that reads Texts is
// evaluated again when the language changes. Write the lookup into the binding itself as above; a
// text stored once in a plain JavaScript variable does not follow the language.
//
// `keyed.text(key, values)` returns the keyed text of the current language (German where a language
// lacks it, the key itself where no table knows it, so German source texts from services can be
// passed straight through), with each "{name}" replaced by values[name] in the order of the object's
// properties; placeholders without a value stay.
//
// Windows, overlays and dialogs mirror for Arabic with
//
//     LayoutMirroring.enabled: Texts.rightToLeft
//     LayoutMirroring.childrenInherit: true
//
// and items that take a direction may bind `layoutDirection` (Qt.LeftToRight or Qt.RightToLeft).
//
// The language itself belongs to AppStringsScope: the start-up view and the application frame set it
// from C++ (`AppStringsScope::instance().setLanguage(...)`); `languageCode` may also be written from
// QML (unknown codes give German). `languages` lists the three languages as { code, displayName } in
// table order, for a language chooser.
//
// Pages that choose among three inline texts by language use the matching named texts: the live TV
// title and all-channels item `liveTv`, its favourites and history items `favorites` and
// `recentlyWatched`, its refresh tooltip `showAll`; on the playlist pages the edit tooltip
// `settings`, the empty view's button `addPlaylist` and the live, movie and series labels
// `liveTv`, `movies`, `series`.
class Texts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageChanged FINAL)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged FINAL)
    Q_PROPERTY(int layoutDirection READ layoutDirection NOTIFY languageChanged FINAL)
    Q_PROPERTY(solvanta::KeyedTexts* keyed READ keyed NOTIFY languageChanged FINAL)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT FINAL)
    Q_PROPERTY(QString addAuthorizedSource READ addAuthorizedSource NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString addFavorite READ addFavorite NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString addPlaylist READ addPlaylist NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString allMovies READ allMovies NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString allSeries READ allSeries NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString alwaysFromStart READ alwaysFromStart NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString appLanguageLabel READ appLanguageLabel NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString appTitle READ appTitle NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString askAlways READ askAlways NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString automatic READ automatic NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString autoPlay READ autoPlay NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString autoStartLastLive READ autoStartLastLive NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString categories READ categories NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString clearFavorites READ clearFavorites NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString clearPlaybackHistory READ clearPlaybackHistory NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString contents READ contents NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString currentPlaylist READ currentPlaylist NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString defaultVolume READ defaultVolume NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString expiredOn READ expiredOn NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString favorites READ favorites NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString hardwareAcceleration READ hardwareAcceleration NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString home READ home NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString homeSubtitle READ homeSubtitle NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString importantNotice READ importantNotice NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString importPlaylists READ importPlaylists NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString legalNoticeBody READ legalNoticeBody NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString live READ live NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString liveHighlights READ liveHighlights NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString liveTv READ liveTv NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString movies READ movies NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString noFavorites READ noFavorites NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString noLiveChannels READ noLiveChannels NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString noMatchingMovies READ noMatchingMovies NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString noMatchingSeries READ noMatchingSeries NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString noMoviesInPlaylist READ noMoviesInPlaylist NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString noPlaylists READ noPlaylists NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString noRecommendation READ noRecommendation NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString noSeriesInPlaylist READ noSeriesInPlaylist NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString noUnfinished READ noUnfinished NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString player READ player NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString playlistLegalNotice READ playlistLegalNotice NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString playlists READ playlists NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString privacyData READ privacyData NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString recentlyWatched READ recentlyWatched NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString recommendations READ recommendations NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString refreshCatalog READ refreshCatalog NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString removeFavorite READ removeFavorite NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString resumePlayback READ resumePlayback NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString search READ search NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString searchMedia READ searchMedia NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString series READ series NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString settings READ settings NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString showAll READ showAll NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString sort READ sort NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString unknown READ unknown NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString useGpuDecoding READ useGpuDecoding NOTIFY languageChanged FINAL)
    Q_PROPERTY(QString welcomeBack READ welcomeBack NOTIFY languageChanged FINAL)

public:
    explicit Texts(QObject* parent = nullptr);

    QString languageCode() const;
    void setLanguageCode(const QString& code);
    bool rightToLeft() const;
    int layoutDirection() const; // a Qt::LayoutDirection
    KeyedTexts* keyed() const { return m_keyed; }
    QVariantList languages() const;

#define SOLVANTA_NAMED_TEXT_PROPERTY_READER(name)                                                            \
    QString name() const {                                                                                   \
        return strings().named(NamedText::name);                                                             \
    }
    SOLVANTA_NAMED_TEXTS(SOLVANTA_NAMED_TEXT_PROPERTY_READER)
#undef SOLVANTA_NAMED_TEXT_PROPERTY_READER

signals:
    void languageChanged();

private:
    static AppStrings strings();
    KeyedTexts* m_keyed;
};

} // namespace solvanta
