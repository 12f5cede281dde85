#pragma once
// Helpers of the safe writing tests: files read back byte for byte, folder
// listings, and a fault hook that fails one chosen step.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/platform.h"
#include "core/results/writer.h"
#include "tests/support/command_line.h"
#include "tests/support/test_files.h"
#include "core/storage/fault_points.h"
#include "core/storage/save_set.h"

namespace kalvimo::testing {

using testfiles::Listing;
using testfiles::ReadAll;

// Fails the nth step of the given kind (1-based) whose path ends with
// pathEnd, with the error number; removed when it goes out of scope.
class FailStep {
public:
    FailStep(WriteStep step, const std::string& pathEnd, int error, int nth = 1)
    {
        SetFaultHook([=, seen = 0](const FaultPoint& p) mutable {
            const bool match = p.step == step && p.path.size() >= pathEnd.size() &&
                               p.path.compare(p.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0;
            return match && ++seen == nth ? error : 0;
        });
    }
    ~FailStep() { SetFaultHook({}); }
    FailStep(const FailStep&) = delete;
    FailStep& operator=(const FailStep&) = delete;
};

// Where a killed save's child ends itself: at the nth fault point of the
// step (any step when it has none) whose path ends in pathEnd and does not
// hold skip.
struct KillPoint {
    std::optional<WriteStep> step;
    std::string pathEnd;
    std::string skip;
    int nth = 1;
};

// A hook that ends the process with status at the kill point.
inline FaultHook EndAt(const KillPoint& at, int status)
{
    return [at, status, seen = 0](const FaultPoint& p) mutable {
        const bool match = (!at.step || p.step == *at.step) && p.path.ends_with(at.pathEnd) &&
                           (at.skip.empty() || p.path.find(at.skip) == std::string::npos);
        if (match && ++seen == at.nth) {
#if defined(_WIN32)
            ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
#else
            _exit(status);
#endif
        }
        return 0;
    };
}

constexpr int kKilledHere = 77;
// The first argument that makes core_tests a killed save's child (Windows).
inline constexpr const char* kKilledSaveChild = "--kalvimo-killed-save-at";

#if defined(_WIN32)
// In place of a bytes file: the item deletes its file.
inline constexpr const char* kDeleted = "-";

// The child: PROGRAM --kalvimo-killed-save-at STEP NTH PATH-END SKIP
// [TARGET BYTES-FILE]... (STEP -1 for any, BYTES-FILE "-" to delete) saves each target with the bytes
// of its file and ends itself at the kill point; 0 when the save got
// through, 1 when it failed, 2 for wrong arguments.
inline int RunKilledSaveChild(const std::vector<std::string>& args)
{
    if (args.size() < 6 || args.size() % 2 != 0)
        return 2;
    KillPoint at;
    if (const int step = std::stoi(args[2]); step >= 0)
        at.step = static_cast<WriteStep>(step);
    at.nth = std::stoi(args[3]);
    at.pathEnd = args[4];
    at.skip = args[5];
    std::vector<SaveItem> items;
    for (size_t k = 6; k + 1 < args.size(); k += 2) {
        if (args[k + 1] == kDeleted)
            items.push_back({args[k], {}});
        else
            items.push_back(
                {args[k], [bytes = ReadAll(args[k + 1])](ByteSink& s) { s.Write(bytes.data(), bytes.size()); }});
    }
    SetFaultHook(EndAt(at, kKilledHere));
    try {
        SaveAsWhole(items, nullptr);
    } catch (...) {
        return 1;
    }
    return 0;
}
#endif

// Runs the save in a child process that ends itself at the kill point; true
// when it ended there, false when the save finished before (a save that
// fails instead is a test failure). The child is a fork() on POSIX, this
// test program started again on Windows.
inline bool SaveKilledWhere(const std::vector<SaveItem>& items, const KillPoint& at)
{
#if defined(_WIN32)
    // The bytes of each item go to the child in a file out of the folders
    // the test looks at.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("kalvimo-killed-save-" + std::to_string(::GetCurrentProcessId()));
    std::filesystem::create_directories(scratch);
    using testsupport::Quoted;
    std::wstring line = Quoted(testsupport::SelfPath()) + L" " + Quoted(platform::PathOf(kKilledSaveChild).wstring());
    for (const std::string& word :
         {std::to_string(at.step ? static_cast<int>(*at.step) : -1), std::to_string(at.nth), at.pathEnd, at.skip})
        line += L" " + Quoted(platform::PathOf(word).wstring());
    for (size_t k = 0; k < items.size(); ++k) {
        if (!items[k].produce) {
            line += L" " + Quoted(platform::PathOf(items[k].path).wstring()) + L" " + Quoted(L"-");
            continue;
        }
        StringSink sink;
        items[k].produce(sink);
        const std::filesystem::path bytes = scratch / ("item" + std::to_string(k));
        std::ofstream(bytes, std::ios::binary | std::ios::trunc) << sink.bytes;
        line += L" " + Quoted(platform::PathOf(items[k].path).wstring()) + L" " + Quoted(bytes.wstring());
    }
    const long status = testsupport::RunToEnd(line);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    EXPECT_TRUE(status == kKilledHere || status == 0) << status;
    return status == kKilledHere;
#else
    const pid_t child = fork();
    if (child == 0) {
        SetFaultHook(EndAt(at, kKilledHere));
        try {
            SaveAsWhole(items, nullptr);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) == kKilledHere || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == kKilledHere;
#endif
}

} // namespace kalvimo::testing
