/*
 * Seals or opens a byte array with DPAPI in one synchronous call. The argument is checked before
 * the system sees it, and the system's output passes through a SystemBlob, which wipes it after
 * the reply has its copy.
 */
#include "platform/windows/win32/dpapi_channel.h"

#include <windows.h>

#include <dpapi.h>

#include <algorithm>

namespace solvanta::platform::win32 {

namespace {

// The system's output holds plain or sealed account data: wiped and released however the copy ends.
class SystemBlob {
public:
    SystemBlob() = default;
    SystemBlob(const SystemBlob&) = delete;
    SystemBlob& operator=(const SystemBlob&) = delete;
    // The blob starts zeroed, so when the system call has allocated nothing there is nothing to
    // wipe or free.
    ~SystemBlob() {
        if (blob.pbData != nullptr) {
            SecureZeroMemory(blob.pbData, blob.cbData);
            LocalFree(blob.pbData);
        }
    }
    DATA_BLOB blob{};
};

ChannelReply refused() {
    return ChannelReply::error("data_protection_failed", "Windows account data protection failed");
}

} // namespace

ChannelReply answerDataProtection(std::string_view method, const ChannelValue& argument,
                                  std::uint64_t maxPayload) {
    const bool protect = method == "protect";
    if (!protect && method != "unprotect") {
        return ChannelReply::notImplemented();
    }
    const Bytes* input = std::get_if<Bytes>(&argument);
    // The smaller limit wins, so a caller can lower the maximum but not raise it past 32 bits; the
    // cast to DWORD below then loses nothing.
    if (input == nullptr || input->empty() ||
        input->size() > std::min(maxPayload, maxDataProtectionPayload)) {
        return ChannelReply::error("invalid_data", "Invalid data protection payload");
    }
    DATA_BLOB in{static_cast<DWORD>(input->size()), const_cast<BYTE*>(input->data())};
    SystemBlob out;
    const BOOL done = protect ? CryptProtectData(&in, L"Solvanta", nullptr, nullptr, nullptr,
                                                 CRYPTPROTECT_UI_FORBIDDEN, &out.blob)
                              : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr,
                                                   CRYPTPROTECT_UI_FORBIDDEN, &out.blob);
    if (!done) {
        return refused();
    }
    // Copying the output can run out of memory; the caller then gets an ordinary error reply.
    try {
        return ChannelReply::success(Bytes(out.blob.pbData, out.blob.pbData + out.blob.cbData));
    } catch (...) {
        return refused();
    }
}

} // namespace solvanta::platform::win32
