#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace solvanta::platform {

using Bytes = std::vector<std::uint8_t>;

// A value of a kind the handlers do not take (a list, a map, ...): it only has to differ from all
// the kinds they do take.
struct OtherValue {
    bool operator==(const OtherValue&) const = default;
};

// One value of the standard method codec, with just the kinds the Windows handlers tell apart. The
// Qt side converts its values to and from this (channel_value_conversion.h), so the handlers build
// and run without Qt.
using ChannelValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, OtherValue>;

// The answer to one call: a value, an error (code and message, no details) or "not implemented".
struct ChannelReply {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    ChannelValue value;
    std::string errorCode;
    std::string errorMessage;

    static ChannelReply success(ChannelValue value = {}) { return {Kind::Success, std::move(value), {}, {}}; }
    static ChannelReply error(std::string code, std::string message) {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
    static ChannelReply notImplemented() { return {}; }
};

} // namespace solvanta::platform
