#include "core/text/base64.h"

#include <array>
#include <cstdint>

namespace solvanta::base64 {

namespace {

constexpr std::uint8_t invalid = 0xFF;

constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& value : table) {
        value = invalid;
    }
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = i;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> table = makeTable();

} // namespace

bool decodeStrictInPlace(QByteArray& data, qsizetype from) {
    if (from < 0 || from > data.size()) {
        return false;
    }
    qsizetype end = data.size();
    // Padding: one or two "=" at the very end of a text whose length is a multiple of four.
    const qsizetype textSize = end - from;
    if (textSize > 0 && data.at(end - 1) == '=') {
        if (textSize % 4 != 0) {
            return false;
        }
        --end;
        if (end > from && data.at(end - 1) == '=') {
            --end;
        }
    }
    // Writing never overtakes reading (three bytes out for every four in), so one buffer serves both.
    char* const bytes = data.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes) + from;
    const auto* const inEnd = reinterpret_cast<const unsigned char*>(bytes) + end;
    auto* out = reinterpret_cast<unsigned char*>(bytes);
    while (inEnd - in >= 4) {
        const std::uint32_t a = table[in[0]];
        const std::uint32_t b = table[in[1]];
        const std::uint32_t c = table[in[2]];
        const std::uint32_t d = table[in[3]];
        if (((a | b | c | d) & 0x80U) != 0) { // only `invalid` has the high bit
            return false;
        }
        const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
        out[0] = static_cast<unsigned char>(group >> 16);
        out[1] = static_cast<unsigned char>(group >> 8);
        out[2] = static_cast<unsigned char>(group);
        in += 4;
        out += 3;
    }
    // The last one to three characters: every whole byte their bits make.
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (; in != inEnd; ++in) {
        const std::uint32_t value = table[*in];
        if (value == invalid) {
            return false;
        }
        bits = (bits << 6) | value;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            *out++ = static_cast<unsigned char>(bits >> bitCount);
            bits &= (1U << bitCount) - 1;
        }
    }
    data.truncate(out - reinterpret_cast<unsigned char*>(bytes));
    return true;
}

} // namespace solvanta::base64
