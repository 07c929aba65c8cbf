// lanepop.com: what a command prompt runs when the player types "lanepop" (a prompt prefers .com
// to .exe). lanepop.exe is a program of the desktop, so that none of its starts from there opens
// a console window; but a prompt neither waits for such a program nor takes its status. This
// one does both: it runs lanepop.exe, from beside it, with the same arguments and standard
// streams, waits for it, and ends with its status.
#include <windows.h>

#include <string>

namespace {

// The command line after the program's own name, exactly as it was typed (quotes and all), so
// that the game reads the same arguments. The name ends at the first space or tab outside
// quotes.
const wchar_t* ArgumentsOf(const wchar_t* line)
{
    for (bool quoted = false; *line; ++line) {
        if (*line == L'"') quoted = !quoted;
        if (!quoted && (*line == L' ' || *line == L'\t')) break;
    }
    return line;
}

void Say(const std::wstring& text)
{
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(err, &mode)) {
        WriteConsoleW(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n,
                        nullptr, nullptr);
    WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain()
{
    std::wstring game(32768, L'\0');
    game.resize(GetModuleFileNameW(nullptr, game.data(), static_cast<DWORD>(game.size())));
    const size_t dot = game.find_last_of(L".\\/");
    if (dot == std::wstring::npos || game[dot] != L'.') return 1;
    game.replace(dot, std::wstring::npos, L".exe");
    std::wstring command = L"\"" + game + L"\"" + ArgumentsOf(GetCommandLineW());

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (const HANDLE h : {start.hStdInput, start.hStdOutput, start.hStdError})
        if (h && h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 1);
    // Ctrl+C in the console reaches the game as well, which ends as it ends: this one waits to
    // pass its status on.
    SetConsoleCtrlHandler(nullptr, TRUE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(game.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &start, &process)) {
        Say(L"lanepop: cannot start " + game + L"\n");
        return 1;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
