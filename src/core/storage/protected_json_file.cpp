#include "core/storage/protected_json_file.h"

#include "core/app_error.h"
#include "core/channels/method_channel.h"
#include "core/json/json_reader.h"
#include "core/storage/atomic_file_writer.h"
#include "core/storage/read_whole_file.h"
#include "core/text/base64.h"
#include "core/utf8.h"
#include "core/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <simdjson.h>

namespace solvanta {

const QString ProtectedJsonFile::prefix = QStringLiteral("Solvanta-DPAPI-v1:");
const QString ProtectedJsonFile::channelName = QStringLiteral("solvanta/data_protection");

namespace {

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
    const QByteArray utf8 = co_await readUtf8(std::move(file));
    auto decode = [utf8] {
        return utf8::decodeStrict(utf8);
    };
    co_return co_await runOnWorker(std::move(decode));
}

QCoro::Task<QByteArray> ProtectedJsonFile::readUtf8(QString file) {
    // Catalog files run to tens of megabytes: reading, checking and Base64 work stay off the UI thread.
    struct Content {
        bool sealed = false;
        QByteArray bytes;
    };
    auto readFile = [file] {
        Content content;
        QByteArray bytes = readWholeFile(file);
        if (!simdjson::validate_utf8(bytes.constData(), static_cast<size_t>(bytes.size()))) {
            throw AppError::format(QStringLiteral("Invalid UTF-8"));
        }
        const QByteArray prefixBytes = prefix.toUtf8();
        if (!bytes.startsWith(prefixBytes)) {
            content.bytes = std::move(bytes);
            return content;
        }
        // Decoded in place: a cache of tens of megabytes is neither copied for the prefix nor
        // decoded into a second buffer.
        if (!base64::decodeStrictInPlace(bytes, prefixBytes.size())) {
            throw AppError::format(QStringLiteral("Invalid Base64 data"));
        }
        content.sealed = true;
        content.bytes = std::move(bytes);
        return content;
    };
    Content content = co_await runOnWorker(std::move(readFile));
    if (!content.sealed) {
        co_return content.bytes;
    }
    const QVariant reply =
        co_await channels::invokeMethod(channelName, QStringLiteral("unprotect"), QVariant(content.bytes));
    if (reply.isNull() || !reply.isValid()) {
        throw AppError::format(QStringLiteral("Unable to unlock protected data"));
    }
    QByteArray plain = reply.toByteArray();
    auto check = [plain] {
        if (!simdjson::validate_utf8(plain.constData(), static_cast<size_t>(plain.size()))) {
            throw AppError::format(QStringLiteral("Invalid UTF-8"));
        }
        return true;
    };
    co_await runOnWorker(std::move(check));
    co_return plain;
}

QCoro::Task<void> ProtectedJsonFile::write(QString file, QString jsonText) {
    co_await writeUtf8(std::move(file), jsonText.toUtf8());
}

QCoro::Task<void> ProtectedJsonFile::writeUtf8(QString file, QByteArray json) {
    QStringList files;
    files << std::move(file);
    co_await writeUtf8(std::move(files), std::move(json));
}

QCoro::Task<void> ProtectedJsonFile::writeUtf8(QStringList files, QByteArray json) {
    // Sealed inside the first file's turn, so that a later write of that file cannot overtake this
    // one; the other files take the same text in theirs.
    auto text = std::make_shared<QByteArray>();
    AtomicFileWriter::Generator seal = [json = std::move(json), text]() -> QCoro::Task<QByteArray> {
        // A copy: QCoro moves from whatever lvalue it is given to return.
        if (!text->isEmpty()) {
            co_return QByteArray(*text);
        }
        const QVariant reply =
            co_await channels::invokeMethod(channelName, QStringLiteral("protect"), QVariant(json));
        const QByteArray sealed = reply.toByteArray();
        if (!reply.isValid() || reply.isNull() || sealed.isEmpty()) {
            throw AppError::fileSystem(QStringLiteral("Unable to protect data"), QString());
        }
        auto encode = [sealed] {
            return prefix.toUtf8() + sealed.toBase64();
        };
        *text = co_await runOnWorker(std::move(encode));
        co_return QByteArray(*text);
    };
    for (QString& file : files) {
        co_await AtomicFileWriter::writeGenerated(std::move(file), seal);
    }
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
        // Reading and parsing prove the file is JSON (strict UTF-8 included); the value itself is
        // not needed. The bytes are sealed as they are: a catalog of tens of megabytes is never
        // decoded to text and encoded back on the UI thread.
        auto readAndProve = [path] {
            QByteArray bytes = readWholeFile(path);
            json::parse(bytes);
            return bytes;
        };
        QByteArray bytes = co_await runOnWorker(std::move(readAndProve));
        co_await writeUtf8(path, std::move(bytes));
    }
}

} // namespace solvanta
