#include "core/storage/protected_json_file.h"

#include "core/app_error.h"
#include "core/channels/method_channel.h"
#include "core/json/json_reader.h"
#include "core/storage/atomic_file_writer.h"
#include "core/utf8.h"
#include "core/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace solvanta {

const QString ProtectedJsonFile::prefix = QStringLiteral("Solvanta-DPAPI-v1:");
const QString ProtectedJsonFile::channelName = QStringLiteral("solvanta/data_protection");

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError::fileSystem(file.errorString(), path);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw AppError::fileSystem(file.errorString(), path);
    }
    return bytes;
}

// The first 18 bytes decoded leniently, as the sealed-or-plain test reads them.
QString leadingText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray head = file.read(18);
    file.close();
    return utf8::decodeLenient(head);
}

bool isMigratedName(const QString& name) {
    return name == QLatin1String("playlists.json") || name == QLatin1String("preferences.json") ||
           (name.startsWith(QLatin1String("catalog")) && name.endsWith(QLatin1String(".json")));
}

} // namespace

QCoro::Task<QString> ProtectedJsonFile::read(QString file) {
    auto readFile = [file] {
        return readAll(file);
    };
    const QByteArray bytes = co_await runOnWorker(std::move(readFile));
    QString text = utf8::decodeStrict(bytes);
    if (!text.startsWith(prefix)) {
        co_return text;
    }
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw AppError::format(QStringLiteral("Invalid Base64 data"));
    }
    const QVariant reply =
        co_await channels::invokeMethod(channelName, QStringLiteral("unprotect"), QVariant(*decoded));
    if (reply.isNull() || !reply.isValid()) {
        throw AppError::format(QStringLiteral("Unable to unlock protected data"));
    }
    co_return utf8::decodeStrict(reply.toByteArray());
}

QCoro::Task<void> ProtectedJsonFile::write(QString file, QString jsonText) {
    AtomicFileWriter::Generator seal = [jsonText = std::move(jsonText)]() -> QCoro::Task<QByteArray> {
        const QVariant reply = co_await channels::invokeMethod(channelName, QStringLiteral("protect"),
                                                               QVariant(jsonText.toUtf8()));
        const QByteArray sealed = reply.toByteArray();
        if (!reply.isValid() || reply.isNull() || sealed.isEmpty()) {
            throw AppError::fileSystem(QStringLiteral("Unable to protect data"), QString());
        }
        co_return prefix.toUtf8() + sealed.toBase64();
    };
    co_await AtomicFileWriter::writeGenerated(std::move(file), std::move(seal));
}

QCoro::Task<void> ProtectedJsonFile::migrate(QString directory) {
    QDir dir(directory);
    if (!dir.exists()) {
        co_return;
    }
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile() || !isMigratedName(entry.fileName())) {
            continue;
        }
        const QString path = entry.absoluteFilePath();
        if (leadingText(path) == prefix) {
            continue;
        }
        // Reading and parsing prove the file is JSON; the value itself is not needed.
        auto readAndProve = [path] {
            QByteArray bytes = readAll(path);
            json::parse(bytes);
            return bytes;
        };
        const QByteArray bytes = co_await runOnWorker(std::move(readAndProve));
        const QString text = utf8::decodeStrict(bytes);
        co_await write(path, text);
    }
}

} // namespace solvanta
