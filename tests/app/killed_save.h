#pragma once
// A save killed in the middle: SaveAsWhole run in a child process that ends
// just before the file whose path ends in a given name is put in place, as
// a crash or a power cut would leave it. The child is a fork() on POSIX; on
// Windows this test program started again with CreateProcess, which runs
// RunKilledSaveChild (test_main.cpp) instead of the tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/storage/fault_points.h"
#include "core/storage/save_set.h"

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "core/platform/platform.h"
#include "core/results/writer.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace killed {

// The status the child ends with at the fault point.
constexpr int kKilledStatus = 9;
// The first argument that makes the test program a killed save's child.
inline constexpr const char* kChildFlag = "--kalvimo-killed-save";

// The fault hook of the child: ends the process before name is put in place.
inline void EndBeforePuttingInPlace(const std::string& name)
{
    kalvimo::SetFaultHook([name](const kalvimo::FaultPoint& p) {
#if defined(_WIN32)
        if (p.step == kalvimo::WriteStep::Rename && p.path.ends_with(name))
            ::TerminateProcess(::GetCurrentProcess(), kKilledStatus);
#else
        if (p.step == kalvimo::WriteStep::Rename && p.path.ends_with(name))
            _exit(kKilledStatus);
#endif
        return 0;
    });
}

#if defined(_WIN32)
// One word of a command line, quoted as CommandLineToArgvW reads it back.
inline std::wstring Quoted(const std::wstring& word)
{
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

// The child: PROGRAM --kalvimo-killed-save NAME TARGET BYTES-FILE [TARGET
// BYTES-FILE]... saves each target with the bytes of its file and is ended
// before NAME is put in place. Returns its exit status (0: the save ran to
// its end, 2: the arguments were wrong).
inline int RunKilledSaveChild(const std::vector<std::string>& args)
{
    if (args.size() < 5 || args.size() % 2 != 1)
        return 2;
    std::vector<kalvimo::SaveItem> items;
    for (size_t k = 3; k + 1 < args.size(); k += 2) {
        std::ifstream in(kalvimo::platform::PathOf(args[k + 1]), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        items.push_back({args[k], [bytes](kalvimo::ByteSink& s) { s.Write(bytes.data(), bytes.size()); }});
    }
    EndBeforePuttingInPlace(args[2]);
    kalvimo::SaveAsWhole(items, nullptr);
    return 0;
}
#endif

// Saves items in a child process that is killed just before the file whose
// path ends in name is put in place; whether it was killed there.
inline ::testing::AssertionResult SaveKilledBeforePuttingInPlace(const std::vector<kalvimo::SaveItem>& items,
                                                                 const std::string& name)
{
#if defined(_WIN32)
    // The bytes of each item go to the child in a file beside the system's
    // temporary files, out of the folders the test looks at.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("kalvimo-killed-save-" + std::to_string(::GetCurrentProcessId()));
    std::filesystem::create_directories(scratch);
    wchar_t self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = Quoted(std::wstring(self, n)) + L" " + Quoted(kalvimo::platform::PathOf(kChildFlag).wstring()) +
                        L" " + Quoted(kalvimo::platform::PathOf(name).wstring());
    for (size_t k = 0; k < items.size(); ++k) {
        kalvimo::StringSink sink;
        items[k].produce(sink);
        const std::filesystem::path bytes = scratch / ("item" + std::to_string(k));
        std::ofstream(bytes, std::ios::binary | std::ios::trunc) << sink.bytes;
        line += L" " + Quoted(kalvimo::platform::PathOf(items[k].path).wstring()) + L" " + Quoted(bytes.wstring());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    DWORD code = 0;
    const bool ran =
        ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info) &&
        ::WaitForSingleObject(info.hProcess, INFINITE) == WAIT_OBJECT_0 && ::GetExitCodeProcess(info.hProcess, &code);
    if (info.hProcess) {
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    if (ran && code == static_cast<DWORD>(kKilledStatus))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the save ended with status " << (ran ? static_cast<long>(code) : -1L);
#else
    const pid_t child = fork();
    if (child == 0) {
        EndBeforePuttingInPlace(name);
        kalvimo::SaveAsWhole(items, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kKilledStatus)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the save ended with status " << status;
#endif
}

} // namespace killed
