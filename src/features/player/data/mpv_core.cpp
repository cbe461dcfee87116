/*
 * Ties one mpv handle to a shared_ptr, turning a failed creation into an exception.
 */
#include "features/player/data/mpv_core.h"

#include "core/app_error.h"

#include <mpv/client.h>

namespace solvanta {

std::shared_ptr<MpvCore> MpvCore::create() {
    mpv_handle* handle = mpv_create();
    if (handle == nullptr) {
        throw AppError::platform(QStringLiteral("player_unavailable"),
                                 QStringLiteral("The video player could not be created"));
    }
    // make_shared could not reach the private constructor.
    return std::shared_ptr<MpvCore>(new MpvCore(handle));
}

MpvCore::~MpvCore() {
    // Also makes a running player quit.
    mpv_terminate_destroy(m_handle);
}

} // namespace solvanta
