// The client writes while a save replaces its file: what it appended after
// the save's check reached only the old file. It is added to the new file
// (whole results) or the old file is kept beside it; nothing is lost, and
// the user is told. A file whose read ended with half a result is not
// replaced at all.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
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

#if !defined(_WIN32)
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
#endif

TEST(LateWrites, AnAppenderRacingAThousandSavesLosesNothing)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the appender is a child process from fork(); on Windows a writer that holds results.dat open "
                    "without delete sharing keeps the save from replacing it";
#else
    TempDir dir;
    const std::string path = dir.Write("results.dat", kOld);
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
    ::kill(appender, SIGKILL);
    int status = 0;
    waitpid(appender, &status, 0);

    std::string everything = ReadAll(path);
    for (const auto& e : std::filesystem::directory_iterator(dir.Root()))
        if (e.path().filename().string().rfind("results.dat.gesichert", 0) == 0)
            everything += ReadAll(e.path().string());
    std::set<int> logged;
    std::istringstream lines(ReadAll(log));
    for (std::string line; std::getline(lines, line);)
        logged.insert(std::stoi(line));
    const std::set<int> found = AppendedIds(everything);
    int lost = 0;
    for (int id : logged)
        lost += found.count(id) == 0;
    std::printf("1000 saves against an appender: %d saved, %d refused as changed, %d took appends over, %d kept the "
                "old file aside; %zu results appended, %d lost\n",
                saved, refused, merged, keptAside, logged.size(), lost);
    EXPECT_EQ(saved + refused, 1000);
    EXPECT_GT(logged.size(), 100u);
    EXPECT_EQ(lost, 0);
#endif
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
