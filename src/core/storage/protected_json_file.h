#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace solvanta {

// JSON files sealed by the platform's data protection, reached over the "solvanta/data_protection"
// channel. A sealed file is the prefix followed by the Base64 of the sealed UTF-8 bytes; a file
// without the prefix is plain JSON and is still read (and sealed by the next write or migrate).
class ProtectedJsonFile {
public:
    static const QString prefix;      // "Solvanta-DPAPI-v1:"
    static const QString channelName; // "solvanta/data_protection"

    static QCoro::Task<QString> read(QString file);
    // The same as `read`, as checked UTF-8 bytes: large files go straight to a JSON parser.
    static QCoro::Task<QByteArray> readUtf8(QString file);
    static QCoro::Task<void> write(QString file, QString jsonText);
    // The same as `write`, for JSON text that is already UTF-8.
    static QCoro::Task<void> writeUtf8(QString file, QByteArray json);
    // The same JSON into each file in turn, sealed once: a catalog of tens of megabytes kept under
    // two names is not sealed and encoded twice.
    static QCoro::Task<void> writeUtf8(QStringList files, QByteArray json);
    // Seals every plain "playlists.json", "preferences.json" and "catalog*.json" directly in the folder.
    static QCoro::Task<void> migrate(QString directory);
};

} // namespace solvanta
