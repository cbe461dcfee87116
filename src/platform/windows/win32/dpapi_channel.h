#pragma once

#include "platform/channel_value.h"

#include <cstdint>
#include <string_view>

namespace solvanta::platform::win32 {

// The largest payload the system's data protection takes in one call (its length is 32 bits).
inline constexpr std::uint64_t maxDataProtectionPayload = 4294967295ULL;

// Answers one call of "solvanta/data_protection" with DPAPI for the signed-in account: "protect"
// and "unprotect" take a byte array of 1 to `maxPayload` bytes and reply with a byte array.
// Errors: "invalid_data" ("Invalid data protection payload") for anything else as argument,
// "data_protection_failed" ("Windows account data protection failed") when the system refuses,
// for example for bytes sealed under another account. Other methods: not implemented.
// Never shows any user interface; safe to call on any thread.
ChannelReply answerDataProtection(std::string_view method, const ChannelValue& argument,
                                  std::uint64_t maxPayload = maxDataProtectionPayload);

} // namespace solvanta::platform::win32
