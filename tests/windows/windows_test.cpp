// Tests: what only the Windows build has: lanepop.exe's icon, version information and manifest,
// and recordings at long paths.
#include <SDL.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "recording/recording.h"
#include "system.h"

namespace {

// lanepop.exe is built beside the folder of the tests.
std::wstring GamePath()
{
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    path.resize(path.find_last_of(L"\\/"));
    return path.substr(0, path.find_last_of(L"\\/")) + L"\\lanepop.exe";
}

std::wstring VersionText(const std::vector<char>& info, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"";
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
    EXPECT_EQ(VersionText(info, L"ProductVersion"), std::wstring(version.begin(), version.end()));
    EXPECT_NE(VersionText(info, L"LegalCopyright").find(L"zlib"), std::wstring::npos);

    const HMODULE module = LoadLibraryExW(game.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr)
        << "no icon";  // 14: a group of icons
    FreeLibrary(module);
}

// The manifest makes the window sharp on a scaled display (each monitor at its own scale) from
// the first window on, and lets the files of recordings have long paths; the program exports
// nothing of the libraries linked into it.
TEST(Windows, TheProgramIsDpiAwareTakesLongPathsAndExportsNothing)
{
    const HMODULE module = LoadLibraryExW(GamePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "no manifest";
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
    const std::string manifest(text, SizeofResource(module, found));
    EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos);
    FreeLibrary(module);

    std::ifstream exe(std::filesystem::path(GamePath()), std::ios::binary);
    IMAGE_DOS_HEADER dos{};
    exe.read(reinterpret_cast<char*>(&dos), sizeof dos);
    IMAGE_NT_HEADERS64 nt{};
    exe.seekg(dos.e_lfanew).read(reinterpret_cast<char*>(&nt), sizeof nt);
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT].Size, 0u);
}

// A recording at a path of more than MAX_PATH (260) characters is made and played back.
TEST(Windows, ARecordingAtALongPathIsMadeAndPlayed)
{
    std::string path = TestFile("");
    std::wstring folder = L"\\\\?\\" + std::wstring(path.begin(), path.end());
    while (path.size() < 300) {
        const std::string part =
            "a folder with a name of some length " + std::to_string(path.size());
        path += part + "\\";
        folder += std::wstring(part.begin(), part.end()) + L"\\";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    }
    path += "game.lanepop";
    std::string error;
    ASSERT_TRUE(platform::RecordTo(path, "1.0.0", &error)) << error;
    platform::internal::FinishRecording();
    EXPECT_TRUE(platform::ReplayFrom(path, "1.0.0", &error)) << error;
    platform::seam::Reset();
}
