#pragma once

#include "features/guide/data/guide_index.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace solvanta::guide {

// A guide as kept between runs: when it was read and for which catalog and playlists (see
// GuideController::fingerprint), so that a start can tell whether it still fits and is fresh.
struct StoredGuide {
    std::shared_ptr<const GuideIndex> index;
    QDateTime savedAt;
    QString fingerprint;
};

// The last guide read, in one sealed file of the data directory ("guide.json"): guide addresses
// may carry an account's credentials and the programmes show what its owner subscribes to.
class GuideStore {
public:
    static const QString fileName; // "guide.json"

    // The file in the data directory; tests name another.
    explicit GuideStore(QString file = {});

    // None when nothing is stored. Unsealing and decoding run on workers. Throws AppError for a
    // damaged file.
    QCoro::Task<std::optional<StoredGuide>> load() const;
    // Encodes on a worker and replaces the file.
    QCoro::Task<void> save(StoredGuide guide) const;

    const QString& file() const { return m_file; }

private:
    QString m_file;
};

} // namespace solvanta::guide
