// "solvanta/data_protection" on Windows: DPAPI seals and unseals for the signed-in account only,
// and the channel answers every wrong call with the protocol's error.
#include "platform/windows/win32/dpapi_channel.h"
#include "win32_test.h"

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <random>

using namespace solvanta::platform;
using namespace solvanta::platform::win32;
using namespace solvanta::test::win32;

namespace {

// A fixed seed gives the same bytes in every run, so a failing case can be repeated. The cast
// keeps the low 8 bits of each number: 0x12345678 gives 0x78.
Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Seals with the default payload limit. The kind is checked ahead of std::get, which throws when
// the reply holds no bytes.
Bytes sealed(const Bytes& plain) {
    const ChannelReply reply = answerDataProtection("protect", plain);
    WIN_COMPARE(int(reply.kind), int(ChannelReply::Kind::Success));
    return std::get<Bytes>(reply.value);
}

void writeFile(const std::wstring& path, const Bytes& bytes) {
    // Binary mode matters on Windows: in text mode each 0x0a in the sealed bytes would be written
    // as 0x0d 0x0a, and the sample would no longer open.
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    WIN_CHECK(out.good());
}

// The stream buffer iterators take every byte as it is, white space included. A file that cannot
// be opened gives empty bytes and no error here.
Bytes readFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void roundTrip() {
    struct Case {
        const char* name;
        Bytes plain;
    };
    const Case cases[] = {
        {"one byte", {0x7b}},
        {"JSON text", textBytes(R"({"playlists":[{"name":"Wohnzimmer","password":"geheim"}]})")},
        {"1 MiB of random bytes", randomBytes(1 << 20, 17)},
    };
    for (const Case& test : cases) {
        Row row(test.name);
        const Bytes sealedBytes = sealed(test.plain);
        WIN_CHECK(!sealedBytes.empty());
        // The check for other bytes guards against a handler that hands its input back: such a
        // handler would pass the round trip below.
        WIN_CHECK(sealedBytes != test.plain);
        const ChannelReply opened = answerDataProtection("unprotect", sealedBytes);
        WIN_COMPARE(int(opened.kind), int(ChannelReply::Kind::Success));
        WIN_CHECK(std::get<Bytes>(opened.value) == test.plain);
        // Sealing again gives other bytes for the same input (a fresh salt each time).
        WIN_CHECK(sealed(test.plain) != sealedBytes);
    }
}

// Two refusals are kept apart. An argument of the wrong kind, an empty one to protect or one over
// the limit is invalid_data, whatever its content; bytes of an allowed size that the system cannot
// unseal are data_protection_failed. A method name that is not an exact match is not implemented.
void protocolErrors() {
    const std::string invalid = "invalid_data";
    const std::string invalidMessage = "Invalid data protection payload";
    const std::string refused = "data_protection_failed";
    const std::string refusedMessage = "Windows account data protection failed";
    struct Case {
        const char* name;
        std::string method;
        ChannelValue argument;
        // The limit is a value of each row, so its edge can be tested with a few bytes: with a
        // limit of 8, nine bytes are refused and eight are sealed.
        std::uint64_t maxPayload;
        ChannelReply::Kind kind;
        std::string code;
        std::string message;
    };
    using Kind = ChannelReply::Kind;
    const Case cases[] = {
        {"protect without argument", "protect", std::monostate{}, maxDataProtectionPayload, Kind::Error,
         invalid, invalidMessage},
        {"protect an empty array", "protect", Bytes{}, maxDataProtectionPayload, Kind::Error, invalid,
         invalidMessage},
        {"protect a text", "protect", std::string("secret"), maxDataProtectionPayload, Kind::Error, invalid,
         invalidMessage},
        {"protect a list", "protect", OtherValue{}, maxDataProtectionPayload, Kind::Error, invalid,
         invalidMessage},
        {"unprotect a boolean", "unprotect", true, maxDataProtectionPayload, Kind::Error, invalid,
         invalidMessage},
        {"unprotect a number", "unprotect", std::int64_t{42}, maxDataProtectionPayload, Kind::Error, invalid,
         invalidMessage},
        {"protect one byte over the limit", "protect", randomBytes(9, 1), 8, Kind::Error, invalid,
         invalidMessage},
        {"unprotect one byte over the limit", "unprotect", randomBytes(9, 2), 8, Kind::Error, invalid,
         invalidMessage},
        {"protect exactly the limit", "protect", randomBytes(8, 3), 8, Kind::Success, "", ""},
        {"unprotect random bytes", "unprotect", randomBytes(256, 4), maxDataProtectionPayload, Kind::Error,
         refused, refusedMessage},
        {"unprotect plain text", "unprotect", textBytes("{\"x\":1}"), maxDataProtectionPayload, Kind::Error,
         refused, refusedMessage},
        {"a method in another case", "Protect", textBytes("x"), maxDataProtectionPayload,
         Kind::NotImplemented, "", ""},
        {"an unknown method", "seal", textBytes("x"), maxDataProtectionPayload, Kind::NotImplemented, "", ""},
        {"an empty method name", "", textBytes("x"), maxDataProtectionPayload, Kind::NotImplemented, "", ""},
    };
    for (const Case& test : cases) {
        Row row(test.name);
        const ChannelReply reply = answerDataProtection(test.method, test.argument, test.maxPayload);
        WIN_COMPARE(int(reply.kind), int(test.kind));
        WIN_COMPARE(reply.errorCode, test.code);
        WIN_COMPARE(reply.errorMessage, test.message);
        // A reply without success must not carry a value. The sealed bytes of the one successful
        // row are not compared, since they differ from run to run.
        if (test.kind != Kind::Success) {
            WIN_CHECK(std::holds_alternative<std::monostate>(reply.value));
        }
    }
}

// The account side, in three runs that CTest chains (a child started from inside Wine keeps its
// parent's account): "--seal SEALED PLAIN" seals a sample for the account of the run; then
// "--unprotect SEALED PLAIN opens|refuses" expects that sample to open to its plain bytes, or the
// system to refuse it with the protocol's error. Exit code 0 when it went as expected.
int sealSample(const wchar_t* sealedPath, const wchar_t* plainPath) {
    const Bytes plain = textBytes(R"({"username":"alice","password":"s3cret"})");
    writeFile(sealedPath, sealed(plain));
    // The plain bytes are stored beside the sealed ones, so the later run can compare without
    // knowing the text.
    writeFile(plainPath, plain);
    return 0;
}

int unprotectSample(const wchar_t* sealedPath, const wchar_t* plainPath, bool shouldOpen) {
    const ChannelReply reply = answerDataProtection("unprotect", readFile(sealedPath));
    if (shouldOpen) {
        // std::get is reached just for a successful reply, as && stops at the first false part.
        // Opening is not enough: the bytes must also equal the stored plain ones.
        const bool opened =
            reply.kind == ChannelReply::Kind::Success && std::get<Bytes>(reply.value) == readFile(plainPath);
        std::printf("%s\n", opened ? "opened as expected" : "did not open the sample");
        return opened ? 0 : 1;
    }
    // Kind, code and message all have to match. A reply of invalid_data, for example, is an error
    // too but ends with exit code 1, since it would mean the bytes were turned away before the
    // system was asked.
    const bool refused = reply.kind == ChannelReply::Kind::Error &&
                         reply.errorCode == "data_protection_failed" &&
                         reply.errorMessage == "Windows account data protection failed";
    std::printf("%s\n", refused ? "refused as expected" : "was not refused with data_protection_failed");
    return refused ? 0 : 1;
}

} // namespace

// The wide entry point passes file paths on without a conversion through the system's code page.
// Calls that match neither form below, by word or by argument count, go on to the named tests.
int wmain(int argc, wchar_t** argv) {
    try {
        if (argc == 4 && std::wcscmp(argv[1], L"--seal") == 0) {
            return sealSample(argv[2], argv[3]);
        }
        if (argc == 5 && std::wcscmp(argv[1], L"--unprotect") == 0) {
            // Any last word other than "opens" means that a refusal is expected.
            return unprotectSample(argv[2], argv[3], std::wcscmp(argv[4], L"opens") == 0);
        }
    } catch (const std::exception& error) {
        // An exception in a sample run becomes a message and exit code 1, so CTest sees an
        // ordinary failure.
        std::printf("%s\n", error.what());
        return 1;
    }
    return run(argc, argv, {{"roundTrip", roundTrip}, {"protocolErrors", protocolErrors}});
}
