#pragma once

#include <QString>
#include <QStringView>

namespace solvanta {

// What libmpv may be handed. libmpv opens far more than network streams (file descriptors,
// filter graphs, edit lists, memory, local and network-share paths), and a playlist line reaches
// it as written, so only these kinds pass:
enum class StreamAddressKind {
    Refused,
    // "scheme://authority..." with one of the schemes of `networkStreamSchemes`, any case.
    Network,
    // "file:///path" or an absolute path of this machine (never "//host" or "\\host"), allowed
    // only for an entry of a local M3U file.
    LocalFile,
};

// The kind of a stream address. Local files are refused unless `localFilesAllowed`.
StreamAddressKind streamAddressKind(QStringView address, bool localFilesAllowed);

// The error text for a refused address, with its credentials masked.
QString refusedStreamAddressMessage(const QString& address);

// The demuxer's options for an address of the kind: a network stream may not reach local files
// through the protocols of a remote playlist, a local file may.
QString demuxerOptionsFor(StreamAddressKind kind);

} // namespace solvanta
