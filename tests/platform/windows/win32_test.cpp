/*
 * Runs the named test functions one after another, prints a line for each and turns the outcome
 * into an exit code. A failed check throws out of the test, and the catch in run() reports it and
 * goes on. Row objects keep a shared stack of names, which fail() writes into its message before
 * unwinding pops them. Nothing locks that stack, so checks and rows belong on the thread that
 * called run().
 */
#include "win32_test.h"

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <stdexcept>
#include <vector>

namespace solvanta::test::win32 {

namespace {

std::vector<std::string>& rows() {
    static std::vector<std::string> names;
    return names;
}

struct CheckFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool selected(int argc, wchar_t** argv, const char* name) {
    if (argc < 2) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        std::wstring wide;
        for (const char* c = name; *c != '\0'; ++c) {
            wide.push_back(static_cast<wchar_t>(*c));
        }
        if (wide == argv[i]) {
            return true;
        }
    }
    return false;
}

} // namespace

void fail(const std::string& what, const char* file, int line) {
    std::ostringstream message;
    message << file << ':' << line << ": " << what;
    for (const std::string& row : rows()) {
        message << " [row " << row << ']';
    }
    throw CheckFailed(message.str());
}

Row::Row(std::string name) {
    rows().push_back(std::move(name));
}

// Takes off the last name, whichever it is, so rows have to end in the reverse order of their
// creation, as nested scopes do.
Row::~Row() {
    rows().pop_back();
}

int run(int argc, wchar_t** argv, std::initializer_list<Test> tests) {
    int failed = 0;
    int ran = 0;
    for (const Test& test : tests) {
        if (!selected(argc, argv, test.name)) {
            continue;
        }
        ++ran;
        const auto start = std::chrono::steady_clock::now();
        try {
            test.run();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            std::printf("PASS   %s (%lld ms)\n", test.name, static_cast<long long>(ms.count()));
        } catch (const std::exception& error) {
            ++failed;
            std::printf("FAIL!  %s: %s\n", test.name, error.what());
        }
        rows().clear();
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", ran - failed, failed);
    // A run in which no test matched fails too, so a misspelt name on the command line does not
    // pass.
    return failed == 0 && ran > 0 ? 0 : 1;
}

} // namespace solvanta::test::win32
