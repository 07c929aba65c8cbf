// Tests: what only the Windows build has: lanepop.exe's icon and version information, and the
// window that stays sharp on a scaled display.
#include <SDL.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "system.h"

namespace {

// lanepop.exe is built beside the folder of the tests.
std::wstring GamePath()
{
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    // Two cuts at the last separator: C:\b\tests\t.exe becomes C:\b\tests here, then C:\b in the
    // return, which gives C:\b\lanepop.exe.
    path.resize(path.find_last_of(L"\\/"));
    return path.substr(0, path.find_last_of(L"\\/")) + L"\\lanepop.exe";
}

// Looks a text up in a block that GetFileVersionInfoW has filled; a missing or empty text gives
// L"", so the comparisons in the test fail instead of reading through a null pointer.
std::wstring VersionText(const std::vector<char>& info, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"";
    // For a text, length counts characters with the closing null, so "Lanepop" reports 8 and 7 are
    // copied; a length of 0 would wrap here, hence the check above.
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

}  // namespace

TEST(Windows, TheProgramCarriesItsIconAndVersion)
{
    const std::wstring game = GamePath();
    const DWORD size = GetFileVersionInfoSizeW(game.c_str(), nullptr);
    ASSERT_GT(size, 0u) << "no version information in lanepop.exe";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(game.c_str(), 0, size, info.data()));
    EXPECT_EQ(VersionText(info, L"ProductName"), L"Lanepop");
    const std::string version = LANEPOP_VERSION;
    // Widens char by char, which is right only while the version is plain ASCII.
    EXPECT_EQ(VersionText(info, L"ProductVersion"), std::wstring(version.begin(), version.end()));
    EXPECT_NE(VersionText(info, L"LegalCopyright").find(L"zlib"), std::wstring::npos);

    // Mapped as data, the program's resources can be read without running any of its code.
    const HMODULE module = LoadLibraryExW(game.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr)
        << "no icon";  // 14: a group of icons
    FreeLibrary(module);
}

TEST(Windows, TheWindowIsSharpOnScaledDisplays)
{
    platform::seam::Reset();
    platform::seam::UseHeadless();
    platform::Init();
    // Read after Init, as the hint is expected to be set by then.
    const char* awareness = SDL_GetHint(SDL_HINT_WINDOWS_DPI_AWARENESS);
    ASSERT_NE(awareness, nullptr);
    EXPECT_STREQ(awareness, "permonitorv2");
    platform::seam::Reset();
}
