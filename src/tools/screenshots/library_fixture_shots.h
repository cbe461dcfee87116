#pragma once

#include <memory>

namespace solvanta::screenshots {

// The data the library pages show in screenshots: a temporary data directory holding a fixture
// catalog as its cache, with poster artwork served by a loopback server, and a few favorites. It
// must exist before the application context first reads data, and lives until the shots are done.
class LibraryFixture {
public:
    LibraryFixture();
    ~LibraryFixture();
    LibraryFixture(const LibraryFixture&) = delete;
    LibraryFixture& operator=(const LibraryFixture&) = delete;

    // Waits until the catalog shows the fixture, then marks the favorites. False when it did not.
    bool load();

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace solvanta::screenshots
