#pragma once

// A small runner for the tests of the Win32 units: they run under Wine, where Qt Test is not at
// hand. A test is a function; a failed check ends it with a message that names the file, the line
// and the table row in force, and the runner goes on with the next test.

#include <windows.h>

#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>

namespace solvanta::test::win32 {

struct Test {
    const char* name;
    void (*run)();
};

[[noreturn]] void fail(const std::string& what, const char* file, int line);

// Names a row of a table in failure messages while it lives.
class Row {
public:
    explicit Row(std::string name);
    ~Row();
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
};

template <typename T> void describe(std::ostream& out, const T& value) {
    if constexpr (requires { out << value; }) {
        out << value;
    } else {
        out << "(a value)";
    }
}

template <typename A, typename B>
void compare(const A& actual, const B& expected, const char* actualText, const char* expectedText,
             const char* file, int line) {
    if (!(actual == expected)) {
        std::ostringstream what;
        what << actualText << " is ";
        describe(what, actual);
        what << ", expected " << expectedText << " = ";
        describe(what, expected);
        fail(what.str(), file, line);
    }
}

// Runs the tests named on the command line, or all of them; returns the process's exit code.
int run(int argc, wchar_t** argv, std::initializer_list<Test> tests);

} // namespace solvanta::test::win32

#define WIN_CHECK(condition)                                                                                 \
    ((condition) ? void() : ::solvanta::test::win32::fail(#condition, __FILE__, __LINE__))
#define WIN_COMPARE(actual, expected)                                                                        \
    ::solvanta::test::win32::compare((actual), (expected), #actual, #expected, __FILE__, __LINE__)
