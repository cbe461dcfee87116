/*
 * Keeps playback records as JSON files: one per media in the progress folder, one per channel in
 * the channels folder, and a single file for the last live selection. Loading runs on a worker and
 * awaits the result; saving goes through AtomicFileWriter. File names come from fileKey, so a
 * record is found again from its id alone, and that scheme must stay stable or stored files no
 * longer match.
 */
#include "features/player/data/playback_data_store.h"

#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/atomic_file_writer.h"
#include "core/storage/read_whole_file.h"
#include "core/worker.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace solvanta {

namespace {

const QString progressFolder = QStringLiteral("progress");
const QString channelsFolder = QStringLiteral("channels");
const QString lastLiveName = QStringLiteral("last_live.json");

QString join(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

// Reads every "*.json" regular file directly in the folder; a file that cannot be read, decoded
// or converted is skipped so that one broken record never hides the others. Runs on a worker.
template <typename Record, typename Convert>
StoredRecords<Record> loadDirectory(const QString& folder, Convert convert) {
    namespace fs = std::filesystem;
    const fs::path path(folder.toStdU16String());
    std::error_code ec;
    // A folder that does not exist yet, as before the first save, means no records and not an
    // error.
    if (!fs::exists(path, ec)) {
        return {};
    }
    StoredRecords<Record> records;
    fs::directory_iterator it(path, ec);
    if (ec) {
        throw AppError::fileSystem(QString::fromStdString(ec.message()), folder);
    }
    // A failed increment sets the error code and turns the iterator into the end iterator. The
    // loop then ends as if complete, which is why the code is checked again after it.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError) {
            continue;
        }
        const QString file = QString::fromStdU16String(it->path().u16string());
        if (!file.endsWith(QLatin1StringView(".json"))) {
            continue;
        }
        QByteArray bytes;
        try {
            bytes = readWholeFile(file);
        } catch (...) {
            // Its content is unknown, so it may hold a record worth keeping.
            records.unreadableKeys.insert(QString::fromStdU16String(it->path().stem().u16string()));
            continue;
        }
        try {
            const json::Value value = json::parse(bytes);
            // Valid JSON that is not an object is skipped too, without being listed as unreadable.
            if (value.isObject()) {
                records.records.append(convert(value));
            }
        } catch (...) {
            // Broken single files are skipped without a message.
        }
    }
    if (ec) {
        throw AppError::fileSystem(QString::fromStdString(ec.message()), folder);
    }
    return records;
}

} // namespace

PlaybackDataStore::PlaybackDataStore(QString playbackDirectory)
    : m_directory(std::move(playbackDirectory)) {
}

// An empty directory given at construction selects the application's own "playback" folder, looked
// up on each call.
QString PlaybackDataStore::directory() const {
    return m_directory.isEmpty() ? AppDataDirectory::childDirectory(QStringLiteral("playback")) : m_directory;
}

QString PlaybackDataStore::progressFile(const QString& mediaId) const {
    return join(join(directory(), progressFolder), fileKey(mediaId) + QStringLiteral(".json"));
}

QString PlaybackDataStore::usageFile(const QString& channelId) const {
    return join(join(directory(), channelsFolder), fileKey(channelId) + QStringLiteral(".json"));
}

QString PlaybackDataStore::lastLiveFile() const {
    return join(directory(), lastLiveName);
}

QCoro::Task<StoredRecords<PlaybackProgress>> PlaybackDataStore::loadProgress() const {
    // The path is worked out before the work is handed over, so the lambda carries its own copy
    // and does not touch the store from the worker.
    const QString folder = join(directory(), progressFolder);
    // Work and tasks are named before co_await: g++ 12 destroys temporaries of a co_await
    // expression twice.
    auto work = [folder] {
        return loadDirectory<PlaybackProgress>(folder, &PlaybackProgress::fromJson);
    };
    auto task = runOnWorker(std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<StoredRecords<ChannelUsage>> PlaybackDataStore::loadUsage() const {
    const QString folder = join(directory(), channelsFolder);
    auto work = [folder] {
        return loadDirectory<ChannelUsage>(folder, &ChannelUsage::fromJson);
    };
    auto task = runOnWorker(std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<LastLiveSelection>> PlaybackDataStore::loadLastLive() const {
    const QString file = lastLiveFile();
    auto work = [file]() -> std::optional<LastLiveSelection> {
        // A missing file is the normal state before the first save. Unlike in loadDirectory, a
        // read or parse error is not caught in this lambda.
        if (!QFile::exists(file)) {
            return std::nullopt;
        }
        const json::Value value = json::parse(readWholeFile(file));
        if (!value.isObject()) {
            return std::nullopt;
        }
        return LastLiveSelection::fromJson(value);
    };
    auto task = runOnWorker(std::move(work));
    co_return co_await std::move(task);
}

// Takes the record by value, so the coroutine owns it while suspended and the caller's object may
// go away. The other two save methods do the same.
QCoro::Task<void> PlaybackDataStore::saveProgress(PlaybackProgress progress) const {
    // The writer creates the missing folders before it replaces the file.
    auto task = AtomicFileWriter::write(progressFile(progress.mediaId), progress.toJson());
    co_await std::move(task);
}

QCoro::Task<void> PlaybackDataStore::saveUsage(ChannelUsage usage) const {
    auto task = AtomicFileWriter::write(usageFile(usage.channelId), usage.toJson());
    co_await std::move(task);
}

QCoro::Task<void> PlaybackDataStore::saveLastLive(LastLiveSelection selection) const {
    auto task = AtomicFileWriter::write(lastLiveFile(), selection.toJson());
    co_await std::move(task);
}

// Hashes the UTF-8 bytes, xor first and then multiply, as FNV-1a does, and prints the result in
// hex without leading zeros. The name holds only hex digits and perhaps a minus sign, so an id may
// contain slashes or other characters a file name cannot.
QString PlaybackDataStore::fileKey(const QString& id) {
    constexpr quint64 offsetBasis = 0xcbf29ce484222325ULL;
    constexpr quint64 prime = 0x100000001b3ULL;
    constexpr quint64 lowBits = 0x7fffffffffffffffULL;
    quint64 value = offsetBasis;
    for (const char byte : id.toUtf8()) {
        value ^= static_cast<quint8>(byte);
        value *= prime;
        // Clears the top bit after every byte, not once at the end; because of that, any id with
        // at least one byte gives a non-negative number.
        value &= lowBits;
    }
    // An empty id skips the loop and keeps the start value, whose top bit is set. Its key is
    // "-340d631b7bdddcdb", the magnitude being 0 minus the value in unsigned arithmetic.
    const auto asSigned = static_cast<qint64>(value);
    if (asSigned < 0) {
        // Only the untouched start value is negative: sign and magnitude, as a signed number prints.
        return QLatin1Char('-') + QString::number(0 - value, 16);
    }
    return QString::number(value, 16);
}

} // namespace solvanta
