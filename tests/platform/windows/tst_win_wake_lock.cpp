// "solvanta/wake_lock" on Windows: the execution states asked for while a video plays and after it,
// the protocol's errors, and the real call, which must be accepted by the system.
#include "platform/windows/win32/wake_lock_channel.h"
#include "win32_test.h"

#include <string>
#include <vector>

using namespace solvanta::platform;
using namespace solvanta::platform::win32;
using namespace solvanta::test::win32;

namespace {

// A successful reply carries the empty value. The kinds are compared as int so that a failure
// message prints numbers.
void expectSuccess(const ChannelReply& reply) {
    WIN_COMPARE(int(reply.kind), int(ChannelReply::Kind::Success));
    WIN_CHECK(std::holds_alternative<std::monostate>(reply.value));
}

// The channel is given a function in place of the system call, which records each state asked for.
// Its result, ES_CONTINUOUS, is not zero and so counts as accepted.
void asksForTheStatesOfPlaying() {
    std::vector<EXECUTION_STATE> asked;
    WakeLockChannel channel([&asked](EXECUTION_STATE state) -> EXECUTION_STATE {
        asked.push_back(state);
        return ES_CONTINUOUS;
    });
    expectSuccess(channel.answer("setKeepAwake", true));
    WIN_CHECK(channel.keepsAwake());
    expectSuccess(channel.answer("setKeepAwake", true));
    expectSuccess(channel.answer("setKeepAwake", false));
    WIN_CHECK(!channel.keepsAwake());
    // Three requests make three calls: the repeated true is passed on again and not swallowed
    // because the state is already held.
    const std::vector<EXECUTION_STATE> expected{keepAwakeState, keepAwakeState, releasedState};
    WIN_CHECK(asked == expected);
    // The display as well as the system: a video must not blank the screen.
    WIN_CHECK((keepAwakeState & ES_DISPLAY_REQUIRED) != 0);
    // With ES_CONTINUOUS the state holds until the next continuous call; without it the call would
    // only reset the idle timers once.
    WIN_CHECK((keepAwakeState & ES_CONTINUOUS) != 0);
}

// Zero is how the system call reports failure. The reply is a success all the same, and only
// keepsAwake() tells that nothing is being held.
void aRefusalIsNoError() {
    WakeLockChannel channel([](EXECUTION_STATE) -> EXECUTION_STATE { return 0; });
    expectSuccess(channel.answer("setKeepAwake", true));
    WIN_CHECK(!channel.keepsAwake());
}

void answersTheProtocolErrors() {
    using Kind = ChannelReply::Kind;
    struct Case {
        const char* name;
        std::string method;
        ChannelValue argument;
        Kind kind;
        std::string code;
    };
    // Only a real boolean will do: neither the number 1 nor the text "true" is converted. The last
    // row passes a valid argument, so the method name alone decides its answer.
    const Case cases[] = {
        {"the number 1", "setKeepAwake", std::int64_t{1}, Kind::Error, "invalid_argument"},
        {"a text", "setKeepAwake", std::string("true"), Kind::Error, "invalid_argument"},
        {"no argument", "setKeepAwake", std::monostate{}, Kind::Error, "invalid_argument"},
        {"a list", "setKeepAwake", OtherValue{}, Kind::Error, "invalid_argument"},
        {"another method", "keepAwake", true, Kind::NotImplemented, ""},
    };
    // Counts calls over all the rows, to show that a rejected request never reaches the system.
    int calls = 0;
    WakeLockChannel channel([&calls](EXECUTION_STATE) -> EXECUTION_STATE {
        ++calls;
        return ES_CONTINUOUS;
    });
    for (const Case& test : cases) {
        Row row(test.name);
        const ChannelReply reply = channel.answer(test.method, test.argument);
        WIN_COMPARE(int(reply.kind), int(test.kind));
        WIN_COMPARE(reply.errorCode, test.code);
        if (test.kind == Kind::Error) {
            WIN_COMPARE(reply.errorMessage, std::string("Expected a boolean"));
        }
    }
    WIN_COMPARE(calls, 0);
}

// The system's own call, as the program makes it: accepted, and released again at the end.
void theSystemAcceptsTheStates() {
    WakeLockChannel channel;
    expectSuccess(channel.answer("setKeepAwake", true));
    // As a refusal leaves this false, a true here means that the system returned something other
    // than zero.
    WIN_CHECK(channel.keepsAwake());
    expectSuccess(channel.answer("setKeepAwake", false));
    WIN_CHECK(!channel.keepsAwake());
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    return run(argc, argv,
               {{"asksForTheStatesOfPlaying", asksForTheStatesOfPlaying},
                {"aRefusalIsNoError", aRefusalIsNoError},
                {"answersTheProtocolErrors", answersTheProtocolErrors},
                {"theSystemAcceptsTheStates", theSystemAcceptsTheStates}});
}
