/*
 * Keeps the last guide as a JSON object with a format version, the save time, the fingerprint and
 * the encoded index. Saving encodes on a worker and then writes through ProtectedJsonFile; loading
 * takes the same steps backwards.
 */
#include "features/guide/data/guide_store.h"

#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/protected_json_file.h"
#include "core/worker.h"
#include "features/guide/data/guide_index_codec.h"

#include <QFileInfo>

namespace solvanta::guide {

namespace {

// load() refuses every other number, so raise it whenever the layout changes in a way that old
// files no longer fit.
constexpr qint64 kFormatVersion = 1;

} // namespace

const QString GuideStore::fileName = QStringLiteral("guide.json");

GuideStore::GuideStore(QString file)
    : m_file(file.isEmpty() ? AppDataDirectory::file(fileName) : std::move(file)) {
}

QCoro::Task<std::optional<StoredGuide>> GuideStore::load() const {
    const QString file = m_file;
    if (!QFileInfo::exists(file)) {
        co_return std::nullopt;
    }
    QByteArray json = co_await ProtectedJsonFile::readUtf8(file);
    auto decode = [json = std::move(json)]() -> std::optional<StoredGuide> {
        const json::Value document = json::parse(json);
        if (document["version"].toInt() != kFormatVersion || !document["guide"].isString()) {
            throw AppError::format(QStringLiteral("Der gespeicherte Programmführer ist beschädigt."));
        }
        StoredGuide stored;
        stored.savedAt = QDateTime::fromSecsSinceEpoch(document["savedAt"].toInt(), Qt::UTC);
        stored.fingerprint = document["fingerprint"].toString();
        stored.index =
            GuideIndexCodec::decode(QByteArray::fromBase64(document["guide"].toString().toLatin1()));
        return stored;
    };
    co_return co_await runOnWorker(std::move(decode));
}

QCoro::Task<void> GuideStore::save(StoredGuide guide) const {
    // `guide.index` is dereferenced on the worker and must not be null. The save time is kept in
    // whole seconds, so fractions are lost on the way.
    auto encode = [guide = std::move(guide)] {
        json::Writer writer;
        writer.beginObject();
        writer.key("version").value(kFormatVersion);
        writer.key("savedAt").value(guide.savedAt.toSecsSinceEpoch());
        writer.key("fingerprint").value(guide.fingerprint);
        writer.key("guide").value(QString::fromLatin1(GuideIndexCodec::encode(*guide.index).toBase64()));
        writer.endObject();
        return writer.bytes();
    };
    QByteArray json = co_await runOnWorker(std::move(encode));
    // m_file is read only after the encoding was awaited, so the store has to outlive the save.
    co_await ProtectedJsonFile::writeUtf8(m_file, std::move(json));
}

} // namespace solvanta::guide
