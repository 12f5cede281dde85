// The client writes while a save replaces its file: what it appended after
// the save's check reached only the old file. It is added to the new file
// (whole results) or the old file is kept beside it; nothing is lost, and
// the user is told. A file whose read ended with half a result is not
// replaced at all.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/platform/platform.h"
#include "result_file_helpers.h"
#include "core/storage/save_set.h"
#include "core/storage/seen_files.h"
#include "storage_helpers.h"

namespace kalvimo {
namespace {

using testing::ReadAll;
using testing::TempDir;

struct Messages : Host {
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

void Append(const std::string& path, const std::string& bytes)
{
#if defined(_WIN32)
    std::FILE* f = std::fopen(path.c_str(), "ab");
    ASSERT_NE(f, nullptr) << path;
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
#endif
}

const std::string kOld = "a\r\n1.000000 (0.1 Mpts)\r\nb\r\n2.000000 (0.2 Mpts)\r\n";
const std::string kRanked = "b\r\n2.000000 (0.2 Mpts)\r\na\r\n1.000000 (0.1 Mpts)\r\n";

// A write to results.dat just before the new file is put in place, after
// every check of the save has passed.
TEST(LateWrites, WhatTheClientWroteAfterTheCheckIsKept)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> write;
        std::string file;    // results.dat afterwards
        std::string aside;   // results.dat.gesichert afterwards ("<missing>": none)
        const char* message; // part of what the user is told
    };
    const std::string late = "c\r\n3.000000 (0.3 Mpts)\r\n";
    const Case cases[] = {
        {"a whole result appended", [&](const std::string& p) { Append(p, late); }, kRanked + late, "<missing>",
         "1 Results an results.dat angehängt; sie stehen jetzt am Ende der gesicherten Datei"},
        {"two results in two writes",
         [&](const std::string& p) {
             Append(p, late);
             Append(p, late);
         },
         kRanked + late + late, "<missing>", "2 Results an results.dat angehängt"},
        {"half a result that is never finished", [&](const std::string& p) { Append(p, "c\r\n"); }, kRanked,
         kOld + "c\r\n", "bleibt als results.dat.gesichert erhalten"},
        {"the file written anew, shorter",
         [&](const std::string& p) {
             std::FILE* f = std::fopen(p.c_str(), "wb");
             std::fputs("x\r\n", f);
             std::fclose(f);
         },
         kRanked, "x\r\n", "bleibt als results.dat.gesichert erhalten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write("results.dat", kOld);
        SeenFiles seen;
        seen.RememberBeforeRead(path);
        bool written = false;
        SetFaultHook([&](const FaultPoint& p) {
            if (p.step == WriteStep::Rename && p.path == path && !written) {
                written = true;
                c.write(path);
            }
            return 0;
        });
        Messages host;
        SaveAsWhole({{path, [](ByteSink& sink) { sink.Write(kRanked.data(), kRanked.size()); }}}, &host, &seen);
        SetFaultHook({});
        EXPECT_TRUE(written);
        EXPECT_EQ(ReadAll(path), c.file);
        EXPECT_EQ(ReadAll(dir.Path("results.dat.gesichert")), c.aside);
        ASSERT_EQ(host.shown.size(), 1u);
        EXPECT_NE(host.shown[0].find(c.message), std::string::npos) << host.shown[0];
        // The tables do not hold what was written meanwhile: the next save
        // refuses until the file is read again.
        if (c.file != kRanked) {
            EXPECT_TRUE(seen.Changed(path));
        }
        EXPECT_FALSE(InterruptedSaveWaits(dir.Root().string()));
    }
}

// A writer such as the client: the file opened for appending, sharing
// everything (as a program that lets others replace the file does). One that
// finds the end first writes there later, as a C library's append mode does
// on Windows (and every append under Wine).
class OpenWriter {
public:
    enum class Mode { Append, AtTheEndFoundFirst };
    explicit OpenWriter(const std::string& path, Mode mode = Mode::Append)
    {
#if defined(_WIN32)
        const DWORD access = mode == Mode::Append ? FILE_APPEND_DATA : GENERIC_WRITE;
        handle_ =
            ::CreateFileW(platform::PathOf(path).wstring().c_str(), access,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
        LARGE_INTEGER end{};
        if (mode == Mode::AtTheEndFoundFirst) {
            EXPECT_TRUE(::SetFilePointerEx(handle_, LARGE_INTEGER{}, &end, FILE_END));
        }
#else
        fd_ = ::open(path.c_str(), mode == Mode::Append ? O_WRONLY | O_APPEND : O_WRONLY);
        EXPECT_GE(fd_, 0) << path;
        if (mode == Mode::AtTheEndFoundFirst) {
            EXPECT_GT(::lseek(fd_, 0, SEEK_END), 0);
        }
#endif
    }
    ~OpenWriter() { Close(); }
    OpenWriter(const OpenWriter&) = delete;
    OpenWriter& operator=(const OpenWriter&) = delete;
    void Write(const std::string& bytes)
    {
#if defined(_WIN32)
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        EXPECT_EQ(written, bytes.size());
#else
        EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
#endif
    }
    void Close()
    {
#if defined(_WIN32)
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
#else
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
#endif
    }

private:
#if defined(_WIN32)
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

// The client opened results.dat before the save put the new file in place
// and writes only afterwards: its write goes to the old file, which no name
// would reach once the save let go of it. The save waits a moment for such a
// writer; one that is done in that moment has its results taken over, one
// that is not finds the old file kept beside the new one.
TEST(LateWrites, AWriterThatOpenedTheOldFileBeforeTheSaveStillWritesIntoAFileWithAName)
{
    struct Case {
        const char* name;
        int writeAfterMilliseconds; // -1: only once the save has ended
        std::string file;           // results.dat afterwards
        std::string aside;          // results.dat.gesichert afterwards
        const char* message;
    };
    const std::string late = "c\r\n3.000000 (0.3 Mpts)\r\n";
    const Case cases[] = {
        {"writes and closes while the save waits", 100, kRanked + late, "<missing>",
         "1 Results an results.dat angehängt; sie stehen jetzt am Ende der gesicherten Datei"},
        {"writes only after the save", -1, kRanked, kOld + late, "bleibt als results.dat.gesichert erhalten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write("results.dat", kOld);
        std::unique_ptr<OpenWriter> writer;
        std::thread later;
        SetFaultHook([&](const FaultPoint& p) {
            if (p.step == WriteStep::Rename && p.path == path && !writer) {
                writer = std::make_unique<OpenWriter>(path);
                if (c.writeAfterMilliseconds >= 0)
                    later = std::thread([&] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(c.writeAfterMilliseconds));
                        writer->Write(late);
                        writer->Close();
                    });
            }
            return 0;
        });
        Messages host;
        SaveAsWhole({{path, [](ByteSink& sink) { sink.Write(kRanked.data(), kRanked.size()); }}}, &host, nullptr);
        SetFaultHook({});
        if (later.joinable())
            later.join();
        ASSERT_TRUE(writer);
        if (c.writeAfterMilliseconds < 0) {
            writer->Write(late);
            writer->Close();
        }
        EXPECT_EQ(ReadAll(path), c.file);
        EXPECT_EQ(ReadAll(dir.Path("results.dat.gesichert")), c.aside);
        ASSERT_EQ(host.shown.size(), 1u);
        EXPECT_NE(host.shown[0].find(c.message), std::string::npos) << host.shown[0];
        EXPECT_FALSE(InterruptedSaveWaits(dir.Root().string()));
    }
}

// results.dat did not exist when the save began, and the client makes it
// (its first result) just before the new file is put in place: that file is
// never replaced. The save stops with nothing saved, and the client's file
// stays as it wrote it.
TEST(LateWrites, AFileThatAppearsWhileTheSaveRunsIsNotReplaced)
{
    TempDir dir;
    const std::string path = dir.Path("results.dat");
    const std::string first = "c\r\n3.000000 (0.3 Mpts)\r\n";
    bool appeared = false;
    SetFaultHook([&](const FaultPoint& p) {
        if (p.step == WriteStep::Rename && p.path == path && !appeared) {
            appeared = true;
            Append(dir.Write("results.dat", ""), first);
        }
        return 0;
    });
    Messages host;
    std::string refusal;
    try {
        SaveAsWhole({{path, [](ByteSink& sink) { sink.Write(kRanked.data(), kRanked.size()); }}}, &host, nullptr);
    } catch (const IoError& e) {
        refusal = e.what();
    }
    SetFaultHook({});
    EXPECT_TRUE(appeared);
    EXPECT_EQ(ReadAll(path), first);
    EXPECT_NE(refusal.find("Es wurde nichts gesichert, alle Dateien sind unverändert."), std::string::npos) << refusal;
    EXPECT_EQ(testing::Listing(dir.Root()), "results.dat");
}

// A writer that found the end of the new results.dat after the save put it
// in place, before the save took over what had been appended to the old one,
// and writes there afterwards. Writing into the file it writes to would let
// one overwrite the other; the save puts a new file in place instead, and the
// writer's result reaches a file that stays.
TEST(LateWrites, ATakeOverAndAWriterThatFoundTheEndBeforeItLoseNothing)
{
    TempDir dir;
    const std::string path = dir.Write("results.dat", kOld);
    const std::string late = "c\r\n3.000000 (0.3 Mpts)\r\n";
    const std::string later = "d\r\n4.000000 (0.4 Mpts)\r\n"; // as long as late
    SeenFiles seen;
    seen.RememberBeforeRead(path);
    bool appended = false;
    std::unique_ptr<OpenWriter> writer;
    SetFaultHook([&](const FaultPoint& p) {
        if (p.step == WriteStep::Rename && p.path == path && !appended) {
            appended = true;
            Append(path, late); // into the old file, after the save's check
        } else if (p.step == WriteStep::SyncFolder && appended && !writer && ReadAll(path) == kRanked) {
            // The new file is in place.
            writer = std::make_unique<OpenWriter>(path, OpenWriter::Mode::AtTheEndFoundFirst);
        }
        return 0;
    });
    Messages host;
    SaveAsWhole({{path, [](ByteSink& sink) { sink.Write(kRanked.data(), kRanked.size()); }}}, &host, &seen);
    SetFaultHook({});
    ASSERT_TRUE(writer);
    writer->Write(later);
    writer->Close();

    EXPECT_EQ(ReadAll(path), kRanked + late);
    // The writer still held the file it found when the save ended: that file
    // is kept, with what it wrote.
    EXPECT_EQ(ReadAll(dir.Path("results.dat.gesichert")), kRanked + later);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_NE(host.shown[0].find("bleibt als results.dat.gesichert erhalten (1 angehängte Results stehen schon am Ende "
                                 "der neuen Datei)"),
              std::string::npos)
        << host.shown[0];
    EXPECT_EQ(testing::Listing(dir.Root()), "results.dat results.dat.gesichert");
}

// The results an appender wrote, one id a result, taken from all the bytes.
std::set<int> AppendedIds(const std::string& bytes)
{
    std::set<int> ids;
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("appended ", 0) == 0)
            ids.insert(std::stoi(line.substr(9)));
    return ids;
}

// An appender, as the client is, against 1000 saves that rewrite the file
// they read: every result it appended is in results.dat or kept beside it.

TEST(LateWrites, AnAppenderRacingAThousandSavesLosesNothing)
{
    TempDir dir;
    const std::string path = dir.Write("results.dat", kOld);
#if defined(_WIN32)
    // The appender is a thread here, with a handle that shares everything.
    std::atomic<bool> stop{false};
    std::vector<int> appendedIds;
    int failedOpens = 0;
    std::thread appender([&] {
        std::mt19937 random(7);
        for (int k = 1; !stop; ++k) {
            const std::string result = "appended " + std::to_string(k) + "\r\n5.000000 (0.5 Mpts)\r\n";
            const HANDLE h = ::CreateFileW(platform::PathOf(path).wstring().c_str(), FILE_APPEND_DATA,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
            DWORD written = 0;
            if (h == INVALID_HANDLE_VALUE) {
                ++failedOpens;
            } else {
                if (::WriteFile(h, result.data(), static_cast<DWORD>(result.size()), &written, nullptr) &&
                    written == result.size())
                    appendedIds.push_back(k);
                ::CloseHandle(h);
            }
            // Writes and saves take longer under Windows: the pauses are longer too.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        }
    });
#else
    const std::string log = dir.Path("appended.log");
    const pid_t appender = fork();
    if (appender == 0) {
        std::mt19937 random(7);
        for (int k = 1;; ++k) {
            const std::string result = "appended " + std::to_string(k) + "\r\n5.000000 (0.5 Mpts)\r\n";
            const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
            if (fd < 0 || ::write(fd, result.data(), result.size()) != static_cast<ssize_t>(result.size()))
                _exit(1);
            ::close(fd);
            const int logFd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            const std::string line = std::to_string(k) + "\n";
            if (::write(logFd, line.data(), line.size()) < 0)
                _exit(1);
            ::close(logFd);
            ::usleep(static_cast<useconds_t>(random() % 3000));
        }
    }
#endif
    int saved = 0, refused = 0, merged = 0, keptAside = 0;
    for (int round = 0; round < 1000; ++round) {
        SeenFiles seen;
        seen.RememberBeforeRead(path);
        const std::string bytes = ReadAll(path);
        Messages host;
        try {
            SaveAsWhole({{path, [&](ByteSink& sink) { sink.Write(bytes.data(), bytes.size()); }}}, &host, &seen);
            ++saved;
        } catch (const ChangedOnDiskError&) {
            ++refused;
        }
        for (const std::string& m : host.shown) {
            merged += m.find("angehängt; sie stehen jetzt am Ende") != std::string::npos;
            keptAside += m.find("bleibt als") != std::string::npos;
        }
    }
#if defined(_WIN32)
    stop = true;
    appender.join();
    EXPECT_EQ(failedOpens, 0) << "the appender found no results.dat";
    const std::set<int> logged(appendedIds.begin(), appendedIds.end());
#else
    ::kill(appender, SIGKILL);
    int status = 0;
    waitpid(appender, &status, 0);
    std::set<int> logged;
    std::istringstream lines(ReadAll(log));
    for (std::string line; std::getline(lines, line);)
        logged.insert(std::stoi(line));
#endif

    std::string everything = ReadAll(path);
    for (const auto& e : std::filesystem::directory_iterator(dir.Root()))
        if (e.path().filename().string().rfind("results.dat.gesichert", 0) == 0)
            everything += ReadAll(e.path().string());
    const std::set<int> found = AppendedIds(everything);
    int lost = 0;
    for (int id : logged)
        if (found.count(id) == 0) {
            ++lost;
            // Where it went, if anywhere: a name the save left behind.
            std::string where;
            for (const auto& e : std::filesystem::directory_iterator(dir.Root()))
                if (AppendedIds(ReadAll(e.path().string())).count(id) != 0)
                    where += " " + e.path().filename().string();
            ADD_FAILURE() << "result " << id << " lost; found in:" << (where.empty() ? " none" : where)
                          << "; the folder holds: " << testing::Listing(dir.Root());
        }
    std::printf("1000 saves against an appender: %d saved, %d refused as changed, %d took appends over, %d kept the "
                "old file aside; %zu results appended, %d lost\n",
                saved, refused, merged, keptAside, logged.size(), lost);
    EXPECT_EQ(saved + refused, 1000);
    EXPECT_GT(logged.size(), 100u);
    EXPECT_EQ(lost, 0);
}

TEST(LoneLastLine, AFileThatEndsWithHalfAResultIsNotReplaced)
{
    TempDir dir;
    const std::string half = kOld + "c\r\n";
    const std::string path = dir.Write("results.dat", half);
    SeenFiles seen;
    seen.RememberBeforeRead(path);
    seen.RememberLoneLastLine(path, 5);
    try {
        SaveAsWhole({{path, [](ByteSink& sink) { sink.Write(kRanked.data(), kRanked.size()); }}}, nullptr, &seen);
        ADD_FAILURE() << "replaced";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("endet mit einem halben Result: Zeile 5 ist eine Designzeile ohne "
                                             "Punktezeile"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("Es wurde nichts gesichert"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadAll(path), half);
    EXPECT_EQ(testing::Listing(dir.Root()), "results.dat");
    // Read again once the client has finished the result: replaced.
    Append(path, "3.000000 (0.3 Mpts)\r\n");
    seen.RememberBeforeRead(path);
    SaveAsWhole({{path, [](ByteSink& sink) { sink.Write(kRanked.data(), kRanked.size()); }}}, nullptr, &seen);
    EXPECT_EQ(ReadAll(path), kRanked);
}

} // namespace
} // namespace kalvimo
