#pragma once

#include "features/player/data/mpv_player.h"
#include "support/loopback_http_server.h"
#include "support/stream_fixtures.h"

namespace solvanta::test {

// What a test of the libmpv player needs before its first player: the "C" numeric locale libmpv
// insists on, and every stream fixture made up front (ffmpeg takes seconds, which no single case
// should pay) and served under "/media". Throws std::runtime_error when ffmpeg fails.
class PlayerTestBed {
public:
    PlayerTestBed();

    // Software decoding and no sound card, so the tests run the same on every machine.
    static MpvPlayerSettings settings();

    LoopbackHttpServer& server() { return m_server; }
    StreamFixtures& fixtures() { return m_fixtures; }

private:
    StreamFixtures m_fixtures;
    LoopbackHttpServer m_server;
};

} // namespace solvanta::test
