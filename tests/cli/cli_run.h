#pragma once
// Runs the built kalvimo-cli in a folder and collects its exit status and
// output; reads a folder's files byte for byte to see that nothing changed.
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/platform.h"
#include "tests/support/command_line.h"
#include "tests/support/test_files.h"

namespace clitest {

struct Run {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::string& path) { return testfiles::ReadAll(path); }

#if defined(_WIN32)
// On Windows kalvimo-cli.exe is built beside the test program.
inline std::wstring ProgramBesideThis()
{
    const std::wstring path = testsupport::SelfPath();
    return path.substr(0, path.find_last_of(L"\\/") + 1) + std::filesystem::path(KALVIMO_CLI).wstring();
}

using testsupport::Quoted;

// A kalvimo-cli started and not yet waited for; its output goes to files
// beside folder, named after tag.
struct Started {
    HANDLE process = nullptr;
    std::string outPath, errPath;
    std::string failure; // what kept it from starting
};

// Starts kalvimo-cli ARGS... with folder as its working folder; standard
// input is empty, or the file input.
inline Started StartCli(const std::string& folder, const std::vector<std::string>& args, const std::string& tag = "cli",
                        const std::string& input = {})
{
    // Each start has files of its own: a file of an earlier start that is
    // still being deleted cannot be opened again until its last handle goes.
    static std::atomic<int> starts{0};
    const std::string name = folder + "/../" + tag + "-" + std::to_string(++starts);
    Started started{nullptr, name + "-stdout", name + "-stderr", {}};
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto open = [&](const std::string& path, DWORD access, DWORD disposition) {
        const HANDLE h = ::CreateFileW(kalvimo::platform::PathOf(path).wstring().c_str(), access,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, disposition,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && started.failure.empty())
            started.failure = "cannot open " + path + ": error " + std::to_string(::GetLastError());
        return h;
    };
    const HANDLE in = open(input.empty() ? std::string("NUL") : input, GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = open(started.outPath, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = open(started.errPath, GENERIC_WRITE, CREATE_ALWAYS);
    const std::wstring program = ProgramBesideThis();
    std::wstring line = Quoted(program);
    for (const std::string& a : args)
        line += L" " + Quoted(kalvimo::platform::PathOf(a).wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    const std::wstring cwd = kalvimo::platform::PathOf(folder).wstring();
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        testsupport::StartProcess(program.c_str(), line, true, cwd.c_str(), startup, info)) {
        ::CloseHandle(info.hThread);
        started.process = info.hProcess;
    } else if (started.failure.empty()) {
        started.failure = "CreateProcessW: error " + std::to_string(::GetLastError());
    }
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    return started;
}

// Waits for a started kalvimo-cli; its status and output.
inline Run FinishCli(const Started& started)
{
    Run run;
    DWORD code = 0;
    if (started.process && ::WaitForSingleObject(started.process, INFINITE) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(started.process, &code))
        run.status = static_cast<int>(code);
    if (started.process)
        ::CloseHandle(started.process);
    run.out = ReadFile(started.outPath);
    run.err = started.failure + ReadFile(started.errPath);
    std::filesystem::remove(started.outPath);
    std::filesystem::remove(started.errPath);
    return run;
}
// Whether a started kalvimo-cli has ended (it is still to be waited for).
inline bool Ended(const Started& started)
{
    return !started.process || ::WaitForSingleObject(started.process, 0) == WAIT_OBJECT_0;
}

// Holds a started kalvimo-cli where it is, every thread of it, and lets it go
// on again.
inline void SuspendOrResume(const Started& started, const char* call)
{
    using Call = LONG(NTAPI*)(HANDLE);
    const auto f =
        reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), call)));
    ASSERT_NE(f, nullptr) << call;
    EXPECT_EQ(f(started.process), 0) << call;
}
inline void Pause(const Started& started) { SuspendOrResume(started, "NtSuspendProcess"); }
inline void Resume(const Started& started) { SuspendOrResume(started, "NtResumeProcess"); }
#else
// A kalvimo-cli started and not yet waited for; its output goes to files
// beside folder, named after tag.
struct Started {
    pid_t pid = -1;
    std::string outPath, errPath;
};

// Starts kalvimo-cli ARGS... with folder as its working folder; standard
// input is empty, or the file input.
inline Started StartCli(const std::string& folder, const std::vector<std::string>& args, const std::string& tag = "cli",
                        const std::string& input = {})
{
    Started started{-1, folder + "/../" + tag + "-stdout", folder + "/../" + tag + "-stderr"};
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        const int out = open(started.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(started.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        std::vector<char*> argv;
        std::string program = KALVIMO_CLI;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    started.pid = child;
    return started;
}

// Waits for a started kalvimo-cli; its status and output.
inline Run FinishCli(const Started& started)
{
    Run run;
    int status = 0;
    if (started.pid > 0 && waitpid(started.pid, &status, 0) == started.pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = ReadFile(started.outPath);
    run.err = ReadFile(started.errPath);
    std::filesystem::remove(started.outPath);
    std::filesystem::remove(started.errPath);
    return run;
}

// Whether a started kalvimo-cli has ended (it is still to be waited for).
inline bool Ended(const Started& started)
{
    siginfo_t info{};
    return started.pid <= 0 ||
           (waitid(P_PID, static_cast<id_t>(started.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0);
}

// Holds a started kalvimo-cli where it is, and lets it go on again.
inline void Pause(const Started& started) { ::kill(started.pid, SIGSTOP); }
inline void Resume(const Started& started) { ::kill(started.pid, SIGCONT); }
#endif

// kalvimo-cli ARGS... with folder as its working folder, to its end.
inline Run RunCli(const std::string& folder, const std::vector<std::string>& args)
{
    return FinishCli(StartCli(folder, args));
}

// Watches a started kalvimo-cli until a temporary of the file name in folder
// stands beside it (the program is writing its new version), holds the
// program there, appends bytes to the file as the client would and lets the
// program go on; false when it ended before it was caught writing.
inline bool AppendWhileWriting(const Started& cli, const std::string& folder, const std::string& name,
                               const std::string& bytes)
{
    const std::string temporary = "." + name + ".kalvimo-";
    const auto writing = [&] {
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().rfind(temporary, 0) == 0)
                return true;
        return false;
    };
    while (!Ended(cli)) {
        if (writing()) {
            Pause(cli);
            bool appended = false;
            if (writing()) {
                std::ofstream f(kalvimo::platform::PathOf(folder + "/" + name), std::ios::binary | std::ios::app);
                EXPECT_TRUE(f.is_open()) << name;
                f << bytes;
                f.close();
                appended = true;
            }
            Resume(cli);
            if (appended)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// Every file of a folder (names and bytes), to compare before and after.
// The folder's lock file, which every writing run leaves (empty) as the
// window does, is no file of the user's and is left out.
inline std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != "kalvimo.lock")
            files[e.path().filename().string()] = e.is_regular_file() ? ReadFile(e.path().string()) : "<not a file>";
    return files;
}

} // namespace clitest
