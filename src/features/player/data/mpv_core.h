#pragma once

#include <memory>

struct mpv_handle;

namespace solvanta {

// Owns one libmpv core. The player and the renderer that draws it share it, so the core is
// destroyed only after the last of them let go: the renderer frees its render context first, since
// destroying a core that still has one aborts the process.
class MpvCore {
public:
    // Creates an uninitialised core; throws AppError (platform) when libmpv cannot create one.
    static std::shared_ptr<MpvCore> create();
    ~MpvCore();
    MpvCore(const MpvCore&) = delete;
    MpvCore& operator=(const MpvCore&) = delete;

    mpv_handle* handle() const { return m_handle; }

private:
    explicit MpvCore(mpv_handle* handle)
        : m_handle(handle) {}
    mpv_handle* m_handle;
};

} // namespace solvanta
