/*
 * Wraps zlib's inflate for input that comes in pieces of any size: the z_stream keeps its place
 * between calls of feed, and unpacked blocks go to the sink during the call.
 */
#include "features/guide/data/gzip_inflater.h"

#include "core/app_error.h"

#include <zlib.h>

#include <array>

namespace solvanta::guide {

struct GzipInflater::State {
    // Zeroed because inflateInit2 reads the allocator fields, where null selects zlib's own.
    z_stream stream{};
    bool memberEnded = false;
    std::array<char, 256 * 1024> out{};
};

GzipInflater::GzipInflater(Sink sink)
    : m_state(std::make_unique<State>())
    , m_sink(std::move(sink)) {
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of the zlib
    // format.
    if (inflateInit2(&m_state->stream, 16 + MAX_WBITS) != Z_OK) {
        throw AppError::format(QStringLiteral("Der gzip-Entpacker ließ sich nicht starten."));
    }
}

GzipInflater::~GzipInflater() {
    inflateEnd(&m_state->stream);
}

bool GzipInflater::complete() const {
    return m_state->memberEnded;
}

void GzipInflater::feed(QByteArrayView compressed) {
    z_stream& stream = m_state->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    while (stream.avail_in > 0) {
        if (m_state->memberEnded) {
            // Another member follows the one that ended.
            inflateReset(&stream);
            m_state->memberEnded = false;
        }
        stream.next_out = reinterpret_cast<Bytef*>(m_state->out.data());
        stream.avail_out = uInt(m_state->out.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        const auto produced = qsizetype(m_state->out.size() - stream.avail_out);
        if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && produced > 0)) {
            throw AppError::format(QStringLiteral("Die gzip-Daten des Programmführers sind beschädigt."));
        }
        if (produced > 0) {
            // The view points into the one output buffer, which the next round overwrites, so the
            // sink must use or copy it at once.
            m_sink(QByteArrayView(m_state->out.data(), produced));
        }
        if (result == Z_STREAM_END) {
            // Reset only when more bytes follow, which is why complete() can tell an exact end
            // from a cut one.
            m_state->memberEnded = true;
        }
    }
}

} // namespace solvanta::guide
