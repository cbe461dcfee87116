#pragma once

#include "core/json/json_value.h"
#include "domain/models/playlist.h"
#include "features/settings/data/app_preferences.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace solvanta {

// Moves playlists (with their credentials) and preferences between computers and accounts: a
// password-encrypted backup file (see BackupEnvelope for its form) and the staging of a restore,
// which the next start replays before anything reads the data. Keeps no state. The key derivation
// and the cipher run on a background worker with copies of the payload and the password, so the UI
// thread never waits for them; file writes go through the atomic write queue.
class PortableBackup {
public:
    // The backup file text for the payload. Fails with "Password too short" below 12 code points,
    // with the validation errors of the payload, and with "Backup too large" when its compact JSON
    // exceeds 8 MiB.
    static QCoro::Task<QString> encrypt(json::Value payload, QString password);

    // encrypt, then replaces the file atomically, so an existing file gives way only to a complete
    // new backup. A missing folder fails ("The folder does not exist"); a symbolic link at the target
    // stays and the file it leads to is replaced; the file is readable by its owner only (0600).
    // ("export" itself is a reserved word in C++.)
    static QCoro::Task<void> exportTo(QString file, json::Value payload, QString password);

    // The validated payload of a backup text. Fails with "Backup too large" above 16,777,216 UTF-16
    // code units, "Unsupported backup", "Invalid backup", "Wrong password or damaged backup", a
    // JSON or UTF-8 format error, or a validation error of the payload.
    static QCoro::Task<json::Value> decrypt(QString text, QString password);

    // Validates the payload and writes it, with a new restore identifier as its last member, to the
    // sealed restore journal "pending_restore.json"; an earlier staged journal is replaced.
    static QCoro::Task<void> stage(json::Value payload);

    // The payload of these playlists and preferences, in the form that is encrypted, staged and
    // restored (not yet validated).
    static json::Value payloadOf(const QList<Playlist>& playlists, const AppPreferences& preferences);

    // The payload as it is encrypted, staged and restored; fails with a format error. Defined
    // beside the restore replay.
    static json::Value validate(const json::Value& payload);

    // Replays a restore staged in an earlier run, if the journal "pending_restore.json" exists: keeps
    // a recovery copy of each data file (once per restore), installs the payload, deletes the
    // catalog caches and then the journal. On any failure the journal stays for the next attempt.
    // Defined beside validate (portable_backup_restore.cpp).
    static QCoro::Task<void> applyPending();

    // A restore identifier: microseconds since the Unix epoch, "-", and a secure random number
    // from 0 to 4,294,967,295.
    static QString newRestoreId();
};

} // namespace solvanta
