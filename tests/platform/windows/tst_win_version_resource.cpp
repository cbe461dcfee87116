// The program's resources as Windows reads them: this test program carries the same resource
// script as the Windows program, and reads its own version block, icon and manifest back with
// the Windows API.
#include "win32_test.h"

#include <string>
#include <vector>

using namespace solvanta::test::win32;

namespace {

// Reads the version block of the running executable into a buffer the caller owns. VerQueryValueW
// hands out pointers into this buffer and no copies, so the vector has to outlive every value read
// from it and must not be resized meanwhile.
std::vector<BYTE> versionBlock() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A path that does not fit is cut off and reported with the full buffer size, so a length
    // equal to MAX_PATH is a failure just as 0 is.
    WIN_CHECK(length > 0 && length < MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    WIN_CHECK(size > 0);
    std::vector<BYTE> block(size);
    WIN_CHECK(GetFileVersionInfoW(path, 0, size, block.data()));
    return block;
}

// Looks up one text value in the string table for language 0409 and code page 04e4, the same pair
// the translation check expects. An absent or empty value comes back as a readable marker, so the
// caller's comparison fails and shows it in the message.
std::wstring versionText(std::vector<BYTE>& block, const std::wstring& name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring query = L"\\StringFileInfo\\040904e4\\" + name;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
        length == 0) {
        return L"(missing)";
    }
    // The length counts the closing null character: "Solvanta" is reported as 9 and 8 characters
    // are kept. Zero has been dealt with above, so the subtraction cannot wrap around.
    return std::wstring(value, length - 1);
}

// Cuts each wide character down to one char, which is right for ASCII only; the names and values
// compared here are ASCII.
std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

void versionBlockHasTheProductValues() {
    std::vector<BYTE> block = versionBlock();
    struct Case {
        const wchar_t* name;
        const char* value;
    };
    const Case cases[] = {
        {L"CompanyName", "Solvanta"},          {L"FileDescription", "Solvanta"},
        {L"InternalName", "Solvanta"},         {L"ProductName", "Solvanta"},
        {L"OriginalFilename", "Solvanta.exe"}, {L"FileVersion", "3.3.18+19"},
        {L"ProductVersion", "3.3.18+19"},
    };
    for (const Case& test : cases) {
        Row row(narrow(test.name));
        WIN_COMPARE(narrow(versionText(block, test.name)), std::string(test.value));
    }

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    WIN_CHECK(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes, and the value may be a list of pairs. Exactly 4 bytes, two WORDs,
    // means a single pair.
    WIN_COMPARE(length, UINT{sizeof(Translation)});
    WIN_COMPARE(translation->language, WORD{0x0409});
    WIN_COMPARE(translation->codePage, WORD{0x04e4});

    VS_FIXEDFILEINFO* fixed = nullptr;
    WIN_CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    WIN_COMPARE(fixed->dwSignature, DWORD{0xFEEF04BD});
    // Each DWORD packs two numbers, the first in its high half: 3.3 becomes 0x00030003, and 18
    // with 19 becomes 0x00120013. Together they must agree with the text "3.3.18+19" above, so a
    // new version means changing both places.
    WIN_COMPARE(fixed->dwFileVersionMS, DWORD{(3u << 16) | 3u});
    WIN_COMPARE(fixed->dwFileVersionLS, DWORD{(18u << 16) | 19u});
    WIN_COMPARE(fixed->dwProductVersionMS, DWORD{(3u << 16) | 3u});
    WIN_COMPARE(fixed->dwProductVersionLS, DWORD{(18u << 16) | 19u});
    WIN_COMPARE(fixed->dwFileType, DWORD{VFT_APP});
}

void iconResource101Loads() {
    const int sizes[] = {16, 32, 48, 256};
    for (const int size : sizes) {
        Row row(std::to_string(size) + " pixels");
        // Loaded without LR_SHARED, so the icon belongs to the test and has to be destroyed by it.
        HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0);
        WIN_CHECK(icon != nullptr);
        ICONINFO info{};
        WIN_CHECK(GetIconInfo(static_cast<HICON>(icon), &info));
        BITMAP bitmap{};
        WIN_CHECK(GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap) != 0);
        WIN_COMPARE(bitmap.bmWidth, LONG{size});
        // GetIconInfo creates new bitmaps for colour and mask; destroying the icon does not free
        // them.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(static_cast<HICON>(icon));
    }
}

void manifestAsksForTheProcessSettings() {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    WIN_CHECK(resource != nullptr);
    HGLOBAL loaded = LoadResource(module, resource);
    WIN_CHECK(loaded != nullptr);
    // Resource data has no closing null, so the string is built from pointer and size. The locked
    // memory belongs to the module and is not freed.
    const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                               SizeofResource(module, resource));
    // Matched as exact text, so other quotes or spacing in the manifest would fail here even where
    // the XML means the same.
    const char* parts[] = {
        R"(<requestedExecutionLevel level="asInvoker")",
        ">PerMonitorV2</dpiAwareness>",
        R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
    };
    for (const char* part : parts) {
        Row row(part);
        WIN_CHECK(manifest.find(part) != std::string::npos);
    }
    // The loader has read it: the process runs aware of each monitor's own scale (Wine 8 gives
    // the first version of that awareness for "PerMonitorV2"; without the manifest it is unaware).
    WIN_COMPARE(int(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext())),
                int(DPI_AWARENESS_PER_MONITOR_AWARE));
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    return run(argc, argv,
               {{"versionBlockHasTheProductValues", versionBlockHasTheProductValues},
                {"iconResource101Loads", iconResource101Loads},
                {"manifestAsksForTheProcessSettings", manifestAsksForTheProcessSettings}});
}
