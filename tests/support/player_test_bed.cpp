/*
 * Sets the process-wide numeric locale, makes the fixtures and then serves their folder, so the
 * files exist before a test can request them.
 */
#include "support/player_test_bed.h"

#include <clocale>

namespace solvanta::test {

PlayerTestBed::PlayerTestBed() {
    std::setlocale(LC_NUMERIC, "C");
    m_fixtures.transportStream();
    m_fixtures.hlsPlaylist();
    m_fixtures.multiTrackFile();
    m_server.serveDirectory("/media", m_fixtures.folder());
}

MpvPlayerSettings PlayerTestBed::settings() {
    MpvPlayerSettings settings;
    settings.video = playerVideoConfiguration(false);
    settings.audioOutput = QStringLiteral("null");
    return settings;
}

} // namespace solvanta::test
