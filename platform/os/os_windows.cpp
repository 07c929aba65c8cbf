// Platform: what is Windows' own: the 1 ms timer, the performance counter and high-resolution
// waits, files by UTF-16 path, the console the game was started from (or a message box when
// there is none), Ctrl+C and the console's close.
#include <SDL.h>

#include <windows.h>
// after windows.h, which they need
#include <dxgi.h>
#include <shellapi.h>
#include <timeapi.h>

#include <io.h>

#include <cstring>

#include "os/os.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION  // Windows 10 1803; older MinGW headers lack it
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform::os {
namespace {

std::wstring Wide(const std::string& utf8)
{
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// A path as the file functions take it. One of MAX_PATH (260) characters or more needs the form
// that starts \\?\ unless the system lets every program use long paths (a setting few have on).
std::wstring FilePath(const std::string& utf8)
{
    const std::wstring path = Wide(utf8);
    if (path.size() < MAX_PATH - 12 || path.rfind(L"\\\\?\\", 0) == 0) return path;
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    full.resize(
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
    return L"\\\\?\\" + full;
}

std::string Utf8(const wchar_t* wide)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return "";
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(n - 1));
    return utf8;
}

// Started from the desktop, there is no console to write to: what the game says on standard
// error is kept instead, and shown in a message box if the game ends in failure.
bool keepErrors = false;
std::string keptErrors;

bool HasStream(DWORD which)
{
    const HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// A console shows what is written to it in its own code page, which is seldom UTF-8: text for a
// console goes to it as UTF-16, which it shows as the characters they are. A file or a pipe gets
// the UTF-8 bytes.
bool WriteTo(std::FILE* stream, const std::string& text)
{
    std::fflush(stream);
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
        const std::wstring wide = Wide(text);
        DWORD written = 0;
        return wide.empty() ||
               (WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
                written == wide.size());
    }
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

// Being told to end: the console's handler runs on a thread of its own, so the lock keeps it
// out while the main thread changes what it writes; it then ends the process itself.
void (*volatile finishOnEnd)() = nullptr;
SRWLOCK endLock = SRWLOCK_INIT;
int holds = 0;

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    AcquireSRWLockExclusive(&endLock);
    if (const auto finish = finishOnEnd) finish();
    finishOnEnd = nullptr;
    const bool interrupted = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    ExitProcess(interrupted ? STATUS_CONTROL_C_EXIT : 1);
}

// The performance counter's ticks in a millisecond; fixed at boot.
double CounterPerMs()
{
    static const double perMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    return perMs;
}
HANDLE timer = nullptr;

}  // namespace

void Start()
{
    // Sleeps and waits of 1 ms rather than a tick of 15.6: the game loop sleeps 1 ms a frame.
    timeBeginPeriod(1);
    // SDL loads XInput for the pads and unloads it whenever they stop, at every exit. Wine's
    // XInput runs a thread of its own that can still be inside the DLL when it is unloaded, and
    // the process then crashes on its way out. Held here until the process ends, the DLL stays,
    // and its thread ends with the process.
    static const HMODULE keptXInput =
        LoadLibraryExW(L"xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    (void)keptXInput;
}

void Stop()
{
    timeEndPeriod(1);
}

std::vector<std::string> Arguments(int, char**)
{
    // A program of the desktop has no console of its own. Started from one (a command prompt,
    // or lanepop.com, which runs it for a prompt), it joins that console: what it has to say is
    // shown there unless it was sent elsewhere, and Ctrl+C there reaches the game.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!HasStream(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
        if (!HasStream(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
    } else if (!HasStream(STD_ERROR_HANDLE)) {
        keepErrors = true;
    }
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) args.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return args;
}

void Ending(int status)
{
    if (status != 0 && !keptErrors.empty())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Lanepop", keptErrors.c_str(), nullptr);
    keptErrors.clear();
}

void WriteError(const std::string& text)
{
    if (!keepErrors)
        WriteTo(stderr, text);
    else if (keptErrors.size() < 16384)
        keptErrors += text;
}

bool WriteOutput(const std::string& text)
{
    return WriteTo(stdout, text);
}

double MonotonicMs()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / CounterPerMs();
}

void SleepUntil(double ms)
{
    // A high-resolution waitable timer ends its wait on time; where the system has none (before
    // Windows 10 1803), a plain one does, at the 1 ms timer asked for at start-up.
    if (!timer)
        timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                       TIMER_ALL_ACCESS);
    if (!timer) timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    for (double left = ms - MonotonicMs(); left > 0; left = ms - MonotonicMs()) {
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(left * 10000.0 + 1);  // relative, 100 ns units
        if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(static_cast<DWORD>(left) + 1);
            continue;
        }
        WaitForSingleObject(timer, INFINITE);
    }
}

void TakeTurns() {}

std::string DataFolder()
{
    // The process's own environment, as a change to it by the program is seen at once.
    wchar_t local[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH * 2);
    return n > 0 && n < MAX_PATH * 2 ? Utf8(local) + "\\Lanepop" : "";
}

bool MakeFolders(const std::string& path, int* error)
{
    // Each folder on the way down: those that cannot be made (a drive, a server's share) are
    // judged only by whether the whole path comes out a folder.
    const std::wstring wide = Wide(path);
    for (size_t at = wide.find_first_of(L"\\/", 1); at != std::wstring::npos;
         at = wide.find_first_of(L"\\/", at + 1)) {
        CreateDirectoryW(FilePath(Utf8(wide.substr(0, at).c_str())).c_str(), nullptr);
    }
    const DWORD why = CreateDirectoryW(FilePath(path).c_str(), nullptr) ? 0 : GetLastError();
    const DWORD attributes = GetFileAttributesW(FilePath(path).c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    *error =
        folder ? 0 : static_cast<int>(why && why != ERROR_ALREADY_EXISTS ? why : ERROR_DIRECTORY);
    return folder;
}

File CreateNewFile(const std::string& path, bool* exists, int* error)
{
    const HANDLE h = CreateFileW(FilePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD why = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    *exists = why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS;
    *error = static_cast<int>(why);
    return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<File>(h);
}

bool WriteAll(File file, const uint8_t* bytes, size_t count, int* error)
{
    while (count > 0) {
        const DWORD chunk = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(file), bytes, chunk, &written, nullptr) ||
            written == 0) {
            *error = static_cast<int>(GetLastError());
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

bool Close(File file, int* error)
{
    const bool ok = CloseHandle(reinterpret_cast<HANDLE>(file)) != 0;
    *error = ok ? 0 : static_cast<int>(GetLastError());
    return ok;
}

std::FILE* OpenToRead(const std::string& path)
{
    return _wfopen(FilePath(path).c_str(), L"rb");
}

void Remove(const std::string& path)
{
    DeleteFileW(FilePath(path).c_str());
}

std::string ErrorText(int error)
{
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = text ? Utf8(text) : "error " + std::to_string(error);
    LocalFree(text);
    while (!words.empty() && std::strchr(" .\r\n", words.back())) words.pop_back();
    return words;
}

void OnEnd(void (*finish)())
{
    if (finish && !finishOnEnd) SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    if (!finish && finishOnEnd) SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    finishOnEnd = finish;
}

void HoldEnd()
{
    if (holds++ == 0) AcquireSRWLockExclusive(&endLock);
}

void ReleaseEnd()
{
    if (--holds == 0) ReleaseSRWLockExclusive(&endLock);
}

// Without a GPU (a virtual machine, a remote desktop), Windows renders Direct3D on its Basic
// Render Driver, a software rasteriser far slower than our own scaling into the window.
DisplayFacts AskDisplay(SDL_Window*)
{
    DisplayFacts facts;
    IDXGIFactory1* factory = nullptr;
    if (FAILED(CreateDXGIFactory1(IID_IDXGIFactory1, reinterpret_cast<void**>(&factory))))
        return facts;
    IDXGIAdapter1* adapter = nullptr;
    if (SUCCEEDED(factory->EnumAdapters1(0, &adapter))) {
        DXGI_ADAPTER_DESC1 desc{};
        adapter->GetDesc1(&desc);
        constexpr UINT kMicrosoft = 0x1414, kBasicRenderDriver = 0x8c;
        facts.gpu = !(desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) &&
                    !(desc.VendorId == kMicrosoft && desc.DeviceId == kBasicRenderDriver);
        adapter->Release();
    }
    factory->Release();
    return facts;
}

const char* OnlyVideoDriver()
{
    return nullptr;
}

std::string NoDisplay()
{
    return std::string("the display: ") + SDL_GetError();
}

bool PageShowsWindow()
{
    return false;
}

void PutInPage(const uint32_t*, int, int, const Box*, int) {}

void ShowPause(bool) {}

void ShowMuted(bool) {}

void ShowWatching(int32_t, int32_t, double, bool) {}

bool StartsOverInProcess()
{
    return true;
}

void GoOnInNewRun(const int32_t*, int) {}

std::string DisplayName()
{
    return "";
}

void QuietSoundLibraries() {}

}  // namespace platform::os
