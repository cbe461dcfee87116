/*
 * Turns libmpv's track list node into PlayerTrackLists. The outer loop walks the tracks, the inner
 * one collects the known keys of each map in whatever order they come, and the track is then filed
 * by its type. Malformed entries are skipped, so one of them does not cost the rest.
 */
#include "features/player/data/mpv_track_list.h"

#include "features/player/data/mpv_names.h"

#include <mpv/client.h>

#include <cstring>

namespace solvanta {

namespace {

// Missing and empty text are treated alike, so callers need to test only for a value.
std::optional<QString> nonEmptyText(const mpv_node& value) {
    if (value.format != MPV_FORMAT_STRING || value.u.string == nullptr || value.u.string[0] == '\0') {
        return std::nullopt;
    }
    return QString::fromUtf8(value.u.string);
}

// A double is cut towards zero: 2.9 gives 2.
std::optional<qint64> integer(const mpv_node& value) {
    if (value.format == MPV_FORMAT_INT64) {
        return value.u.int64;
    }
    if (value.format == MPV_FORMAT_DOUBLE) {
        return static_cast<qint64>(value.u.double_);
    }
    return std::nullopt;
}

} // namespace

// A node that is no array, as when the property is unavailable, gives the default lists.
PlayerTrackLists trackListsFromNode(const mpv_node& node) {
    PlayerTrackLists lists;
    if (node.format != MPV_FORMAT_NODE_ARRAY || node.u.list == nullptr) {
        return lists;
    }
    for (int i = 0; i < node.u.list->num; ++i) {
        const mpv_node& entry = node.u.list->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP || entry.u.list == nullptr) {
            continue;
        }
        PlayerTrack track;
        QByteArray type;
        // keys[k] names values[k]; unknown keys are passed over.
        for (int k = 0; k < entry.u.list->num; ++k) {
            const char* key = entry.u.list->keys[k];
            const mpv_node& value = entry.u.list->values[k];
            if (std::strcmp(key, mpv::track::id) == 0) {
                if (auto id = integer(value)) {
                    track.id = QString::number(*id);
                }
            } else if (std::strcmp(key, mpv::track::type) == 0 && value.format == MPV_FORMAT_STRING) {
                type = value.u.string;
            } else if (std::strcmp(key, mpv::track::title) == 0) {
                track.title = nonEmptyText(value);
            } else if (std::strcmp(key, mpv::track::language) == 0) {
                track.language = nonEmptyText(value);
            } else if (std::strcmp(key, mpv::track::codec) == 0) {
                track.codec = nonEmptyText(value);
            } else if (std::strcmp(key, mpv::track::channelLayout) == 0) {
                track.channelLayout = nonEmptyText(value);
            } else if (std::strcmp(key, mpv::track::channelCount) == 0) {
                if (auto count = integer(value)) {
                    track.channelCount = static_cast<int>(*count);
                }
            }
        }
        // A track without an id could not be selected, so it is left out. A track of an unknown
        // type is dropped below.
        if (track.id.isEmpty()) {
            continue;
        }
        if (type == mpv::track::videoType) {
            lists.video.append(track);
        } else if (type == mpv::track::audioType) {
            lists.audio.append(track);
        } else if (type == mpv::track::subtitleType) {
            lists.subtitle.append(track);
        }
    }
    return lists;
}

} // namespace solvanta
