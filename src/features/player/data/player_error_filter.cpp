#include "features/player/data/player_error_filter.h"

#include "features/player/data/mpv_names.h"

#include <array>
#include <cstring>

namespace solvanta {

std::optional<QString> playerErrorText(const char* prefix, const char* level, const char* text) {
    if (prefix == nullptr || level == nullptr || text == nullptr) {
        return std::nullopt;
    }
    const bool error = std::strcmp(level, mpv::log::errorLevel) == 0;
    const bool warning = std::strcmp(level, mpv::log::warningLevel) == 0;
    if (!error && !warning) {
        return std::nullopt;
    }
    static constexpr std::array<const char*, 5> reportedModules{
        mpv::log::file, mpv::log::videoDecoder, mpv::log::audioDecoder, mpv::log::player, mpv::log::stream};
    bool reported = false;
    for (const char* module : reportedModules) {
        if (error && std::strcmp(prefix, module) == 0) {
            reported = true;
            break;
        }
    }
    const QString trimmed = QString::fromUtf8(text).trimmed();
    if (!reported && std::strcmp(prefix, mpv::log::ffmpeg) == 0) {
        // libmpv's own message for a refused request ("Failed to open ...") leaves the status out;
        // only the HTTP layer's warning says whether access was denied (401, 403) or the stream is
        // gone, and it comes first.
        reported = (error && trimmed.startsWith(QLatin1String("tcp:"))) ||
                   trimmed.startsWith(QLatin1String("http: HTTP error"));
    }
    if (!reported) {
        return std::nullopt;
    }
    return trimmed;
}

bool namesAnotherAddress(const QString& text, const QString& loaded) {
    static const QLatin1String failed("Failed to open ");
    if (!text.startsWith(failed)) {
        return false;
    }
    const QStringView named = QStringView(text).mid(failed.size()).chopped(text.endsWith(u'.') ? 1 : 0);
    return named != loaded;
}

} // namespace solvanta
