/*
 * Turns one macro list into an enumeration and a matching count, so that the two cannot drift
 * apart. SOLVANTA_NAMED_TEXTS takes the name of a helper macro and applies it to each entry; the
 * code here defines such a helper, expands the list once and undefines the helper right away. The
 * order of the entries is the shared contract: it fixes the enumerator values and, through the
 * same expansion in namedTextName, the position of each name in its array. Each line of the list
 * but the last needs its closing backslash, because the macro ends at the first line without one.
 */
#pragma once

#include <cstddef>

namespace solvanta {

// Every named text of the interface, one per visible label that screens ask for by name. The list
// drives the enumeration below, the getters of AppStrings and the properties of the QML object Texts;
// a new named text is added here, in each language table and as a Q_PROPERTY line in texts.h.
#define SOLVANTA_NAMED_TEXTS(X)                                                                              \
    X(addAuthorizedSource)                                                                                   \
    X(addFavorite)                                                                                           \
    X(addPlaylist)                                                                                           \
    X(allMovies)                                                                                             \
    X(allSeries)                                                                                             \
    X(alwaysFromStart)                                                                                       \
    X(appLanguageLabel)                                                                                      \
    X(appTitle)                                                                                              \
    X(askAlways)                                                                                             \
    X(automatic)                                                                                             \
    X(autoPlay)                                                                                              \
    X(autoStartLastLive)                                                                                     \
    X(categories)                                                                                            \
    X(clearFavorites)                                                                                        \
    X(clearPlaybackHistory)                                                                                  \
    X(contents)                                                                                              \
    X(currentPlaylist)                                                                                       \
    X(defaultVolume)                                                                                         \
    X(expiredOn)                                                                                             \
    X(favorites)                                                                                             \
    X(hardwareAcceleration)                                                                                  \
    X(home)                                                                                                  \
    X(homeSubtitle)                                                                                          \
    X(importantNotice)                                                                                       \
    X(importPlaylists)                                                                                       \
    X(legalNoticeBody)                                                                                       \
    X(live)                                                                                                  \
    X(liveHighlights)                                                                                        \
    X(liveTv)                                                                                                \
    X(movies)                                                                                                \
    X(noFavorites)                                                                                           \
    X(noLiveChannels)                                                                                        \
    X(noMatchingMovies)                                                                                      \
    X(noMatchingSeries)                                                                                      \
    X(noMoviesInPlaylist)                                                                                    \
    X(noPlaylists)                                                                                           \
    X(noRecommendation)                                                                                      \
    X(noSeriesInPlaylist)                                                                                    \
    X(noUnfinished)                                                                                          \
    X(player)                                                                                                \
    X(playlistLegalNotice)                                                                                   \
    X(playlists)                                                                                             \
    X(privacyData)                                                                                           \
    X(recentlyWatched)                                                                                       \
    X(recommendations)                                                                                       \
    X(refreshCatalog)                                                                                        \
    X(removeFavorite)                                                                                        \
    X(resumePlayback)                                                                                        \
    X(search)                                                                                                \
    X(searchMedia)                                                                                           \
    X(series)                                                                                                \
    X(settings)                                                                                              \
    X(showAll)                                                                                               \
    X(sort)                                                                                                  \
    X(unknown)                                                                                               \
    X(useGpuDecoding)                                                                                        \
    X(welcomeBack)

// The values run from 0 without gaps in list order, since no enumerator is given a value of its
// own: addAuthorizedSource is 0, addFavorite 1, addPlaylist 2, and the last entry, welcomeBack, is
// namedTextCount - 1. This is what makes a value usable as an array index after a cast. An entry
// inserted in the middle raises the values of those behind it, so a number kept from before such a
// change would stand for a different text. An entry listed twice does not compile, as an
// enumerator can be declared only once.
enum class NamedText : int {
// The helper leaves a comma behind each name, the last one included. An enumerator list may end in
// a comma, so the last entry needs no special form. Since the name stands here as an enumerator,
// an entry must be a valid identifier and not a C++ keyword.
#define SOLVANTA_NAMED_TEXT_ENUMERATOR(name) name,
    SOLVANTA_NAMED_TEXTS(SOLVANTA_NAMED_TEXT_ENUMERATOR)
#undef SOLVANTA_NAMED_TEXT_ENUMERATOR
};

// Each entry expands to +1, so the initializer reads 0 +1 +1 and so on: three entries would give
// 3, and the leading 0 keeps the expression valid for an empty list. The semicolon stands alone
// after the #undef because a directive needs its own line and the expression ends only behind the
// list. As a constant expression the count can size an array at compile time, as in namedTextName;
// inline lets the source files that include this header share one definition. The listed values
// all lie below the count, which makes it the upper bound for a loop over them.
inline constexpr std::size_t namedTextCount = 0
#define SOLVANTA_NAMED_TEXT_COUNT(name) +1
    SOLVANTA_NAMED_TEXTS(SOLVANTA_NAMED_TEXT_COUNT)
#undef SOLVANTA_NAMED_TEXT_COUNT
    ;

// The property name of a named text ("settings" for NamedText::settings), for diagnostics and tests.
const char* namedTextName(NamedText text);

} // namespace solvanta
