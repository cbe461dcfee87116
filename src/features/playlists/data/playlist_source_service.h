#pragma once

#include "core/date_time.h"
#include "core/network/http_get.h"
#include "domain/models/playlist.h"
#include "features/playlists/data/playlist_test_result.h"
#include "features/sources/m3u_playlist_file.h"
#include "features/sources/xtream_http_client.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace solvanta {

// Tests playlist sources before they are saved and whenever the user asks: whether an M3U address,
// a local M3U file or an Xtream account answers with something usable, how many live channels,
// movies and series it offers, and when an Xtream account expires. Quick by design: a playlist
// download is judged on its first 2 MiB or 1.5 seconds (or a complete HLS header), so the counts of
// a large playlist describe its beginning. Holds no state besides its limits.
class PlaylistSourceService {
public:
    // The limits in force; tests change them.
    struct Limits {
        HttpGetLimits attempt{std::chrono::seconds(5), std::chrono::seconds(7)};
        std::chrono::milliseconds readBudget{1500};
        qsizetype maxBytes = 2 * 1024 * 1024;
        XtreamHttpClient::Limits xtream;
        qint64 maxFileBytes = kM3uFileMaxBytes; // a local playlist file, which is read whole
    };

    // The channel and method the platform answers with its open-file dialog: the reply is the
    // chosen path, or null when the user cancelled.
    static const QString fileDialogChannel; // "solvanta/file_dialog"
    static const QString openM3uFileMethod; // "openM3uFile"

    PlaylistSourceService() = default;
    explicit PlaylistSourceService(Limits limits)
        : m_limits(limits) {}

    // Never fails: every failure becomes a result with a German message.
    QCoro::Task<PlaylistTestResult> test(PlaylistType type, QString source, QString username = {},
                                         QString password = {}) const;

    // The expiry of an Xtream account, or of an M3U address that is really an Xtream export
    // address; none for other sources (without any network) and on any failure.
    QCoro::Task<std::optional<DateTime>> loadExpiryForPlaylist(Playlist playlist) const;

    // Lets the user choose a local M3U file in the system's dialog; none when cancelled. A platform
    // without a dialog fails with AppError (platform).
    static QCoro::Task<std::optional<QString>> chooseM3uFile();

private:
    Limits m_limits;
};

} // namespace solvanta
