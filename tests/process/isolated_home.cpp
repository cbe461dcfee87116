// Linked into every test program: the process starts with data and configuration homes of its own,
// in a fresh temporary folder that is removed when it ends. No test reads or writes the files of
// the person running the tests, and none sees what another left behind. The data folder holds an
// empty playlist list, so a program part that loads the playlists finds none instead of the
// demonstration playlist, whose address is on the internet. A test that wants a data folder of
// its own (TempDataDir) gets one as before. A test program that a test starts again (a restart,
// a second process) keeps the home of the test that started it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

class IsolatedHome {
public:
    IsolatedHome() {
        if (std::getenv(marker) != nullptr) {
            return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/solvanta-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("solvanta tests: no temporary home");
            std::abort();
        }
        m_root = pattern;
        const std::string data = m_root + "/data";
        const std::string config = m_root + "/config";
        std::filesystem::create_directories(data + "/VarnoIPTV");
        std::filesystem::create_directories(config);
        std::ofstream(data + "/VarnoIPTV/playlists.json") << "[]";
        setenv("APPDATA", data.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv(marker, m_root.c_str(), 1);
    }
    ~IsolatedHome() {
        if (m_root.empty()) {
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;

private:
    static constexpr const char* marker = "SOLVANTA_TEST_HOME";
    std::string m_root;
};

const IsolatedHome isolatedHome;

} // namespace
