#pragma once

#include "features/guide/data/guide_index.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace solvanta::guide {

// The stored form of a guide index: a little-endian binary image of its records, spans, entry map
// and text pool, compressed. Decoding checks every offset and count, so a damaged file gives an
// error, never a guide that reads outside its data.
class GuideIndexCodec {
public:
    static QByteArray encode(const GuideIndex& index);
    // Throws AppError (format) for bytes that are not a complete, consistent image.
    static std::shared_ptr<const GuideIndex> decode(QByteArrayView bytes);
};

} // namespace solvanta::guide
