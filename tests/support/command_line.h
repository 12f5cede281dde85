#pragma once
// Windows: the command line of a child process, word by word, as
// CommandLineToArgvW reads it back, and a child started and waited for.
#if defined(_WIN32)
#include <windows.h>

#include <string>

namespace testsupport {

// One word of a command line, quoted where it must be.
inline std::wstring Quoted(const std::wstring& word)
{
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos)
        return word;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(2 * slashes, L'\\');
    return out + L"\"";
}

// This test program's own path.
inline std::wstring SelfPath()
{
    wchar_t self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::wstring(self, n);
}

// CreateProcessW, tried again a few times when it fails with
// ERROR_INTERNAL_ERROR: Wine on a loaded machine now and then gives that
// for a start it never made (seen once among the hundreds of starts of the
// lock race, on two processors beside other builds). No child exists then,
// so another try is the same start; any other failure is given back at once.
inline bool StartProcess(const wchar_t* program, const std::wstring& line, bool inheritHandles, const wchar_t* folder,
                         STARTUPINFOW& startup, PROCESS_INFORMATION& info)
{
    for (int attempt = 1;; ++attempt) {
        std::wstring writable = line; // CreateProcessW may write into it
        if (::CreateProcessW(program, writable.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE, 0, nullptr,
                             folder, &startup, &info))
            return true;
        if (::GetLastError() != ERROR_INTERNAL_ERROR || attempt == 5)
            return false;
        ::Sleep(static_cast<DWORD>(50 * attempt));
    }
}

// Runs the command line (its first word the program) to its end; its exit
// status, or -1 when it could not be started.
inline long RunToEnd(const std::wstring& line)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    DWORD code = 0;
    const bool ran = StartProcess(nullptr, line, false, nullptr, startup, info) &&
                     ::WaitForSingleObject(info.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                     ::GetExitCodeProcess(info.hProcess, &code);
    if (info.hProcess) {
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
    }
    return ran ? static_cast<long>(code) : -1L;
}

} // namespace testsupport
#endif
