// What a run saw at a path, compared with what is there now.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "result_file_helpers.h"
#include "core/storage/content_hash.h"
#include "core/storage/seen_files.h"

namespace kalvimo {
namespace {

using testing::TempDir;

TEST(SeenFiles, TellsEveryKindOfChangeFromNone)
{
    struct Case {
        const char* name;
        bool presentAtFirst;
        std::function<void(const std::string&)> change;
        bool changed;
    };
    const Case cases[] = {
        {"untouched", true, [](const std::string&) {}, false},
        {"appended to", true, [](const std::string& p) { std::ofstream(p, std::ios::app) << "more\r\n"; }, true},
        {"emptied", true, [](const std::string& p) { std::ofstream(p, std::ios::trunc); }, true},
        {"deleted", true, [](const std::string& p) { std::filesystem::remove(p); }, true},
        {"same size and time, other bytes", true,
         [](const std::string& p) {
#if defined(_WIN32)
             // The C++ library sets whole seconds only on Windows: the time
             // is put back through the system, to the last tick.
             const HANDLE h = ::CreateFileA(p.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
             FILETIME time{};
             ASSERT_TRUE(::GetFileTime(h, nullptr, nullptr, &time));
             std::ofstream(p, std::ios::trunc | std::ios::binary) << "Xld bytes\r\n";
             ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &time));
             ::CloseHandle(h);
#else
             const auto time = std::filesystem::last_write_time(p);
             std::ofstream(p, std::ios::trunc) << "Xld bytes\r\n";
             std::filesystem::last_write_time(p, time);
#endif
         },
         true},
        {"replaced by a copy of itself", true,
         [](const std::string& p) {
             std::filesystem::copy_file(p, p + ".copy");
             std::filesystem::rename(p + ".copy", p);
         },
         true},
        {"still absent", false, [](const std::string&) {}, false},
        {"created where none was", false, [](const std::string& p) { std::ofstream(p) << "new\r\n"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Path("results.dat");
        if (c.presentAtFirst)
            dir.Write("results.dat", "old bytes\r\n");
        SeenFiles seen;
        seen.RememberBeforeRead(path);
        EXPECT_FALSE(seen.Changed(path));
        c.change(path);
        EXPECT_EQ(seen.Changed(path), c.changed);
        // Without the content only the bytes rewritten in place go unseen.
        EXPECT_EQ(seen.Changed(path, false), c.changed && std::string(c.name) != "same size and time, other bytes");
        // The same file named another way is the same entry.
        EXPECT_EQ(seen.Changed(dir.Root().string() + "/./results.dat"), c.changed);
        EXPECT_FALSE(seen.Changed(dir.Path("never seen")));
    }
}

// The read names files relative to the working folder; a file missing then
// and present later is the same entry.
TEST(SeenFiles, ARelativePathOfAMissingFileIsTheSameEntryOnceItExists)
{
    TempDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Root());
    SeenFiles seen;
    seen.RememberBeforeRead("results.txt");
    dir.Write("results.txt", "new\r\n");
    EXPECT_TRUE(seen.Changed("results.txt"));
    EXPECT_TRUE(seen.Changed(dir.Path("results.txt")));
    std::filesystem::current_path(previous);
}

TEST(SeenFiles, WhatThisRunWroteIsTheNewStandard)
{
    TempDir dir;
    const std::string path = dir.Write("results.txt", "written\r\n");
    SeenFiles seen;
    ContentHash hash;
    hash.Add("written\r\n", 9);
    seen.RememberWritten(path, hash.Value());
    EXPECT_FALSE(seen.Changed(path));
    EXPECT_EQ(seen.FirstChange({path}), "");
    std::ofstream(path, std::ios::app) << "x";
    EXPECT_TRUE(seen.Changed(path));
    EXPECT_EQ(seen.FirstChange({dir.Path("other"), path}), ChangedOnDiskMessage(path));
    seen.RememberAbsent(path);
    EXPECT_TRUE(seen.Changed(path));
    std::filesystem::remove(path);
    EXPECT_FALSE(seen.Changed(path));
}

TEST(ContentHash, DependsOnEveryByteNotOnHowTheyAreSplit)
{
    const std::string text = "design line\r\n12.345678 (4.5 Mpts)\r\n";
    ContentHash whole;
    whole.Add(text.data(), text.size());
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        ContentHash split;
        split.Add(text.data(), cut);
        split.Add(text.data() + cut, text.size() - cut);
        EXPECT_EQ(split.Value(), whole.Value()) << cut;
    }
    for (size_t k = 0; k < text.size(); ++k) {
        std::string other = text;
        other[k] ^= 1;
        ContentHash h;
        h.Add(other.data(), other.size());
        EXPECT_NE(h.Value(), whole.Value()) << k;
    }
    ContentHash shorter;
    shorter.Add(text.data(), text.size() - 1);
    EXPECT_NE(shorter.Value(), whole.Value());
}

// Bytes that differ from segment to segment, so that no two pieces look alike.
std::string Mixed(size_t size)
{
    std::string out(size, '\0');
    uint64_t x = 88172645463325252ull;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
    }
    return out;
}

// Across the segments the hash is taken in (on several processors for a
// file), it still depends only on the bytes: any split gives the value of
// the whole, and a change anywhere changes it.
TEST(ContentHash, IsTheSameWhereverTheBytesAreSplitAcrossSegments)
{
    constexpr size_t kS = ContentHash::kSegment;
    const std::string text = Mixed(3 * kS + 77);
    ContentHash whole;
    whole.Add(text.data(), text.size());
    for (const size_t cut : {size_t{0}, size_t{1}, kS - 1, kS, kS + 1, 2 * kS + 3, 3 * kS + 76, text.size()}) {
        ContentHash split;
        split.Add(text.data(), cut);
        split.Add(text.data() + cut, text.size() - cut);
        EXPECT_EQ(split.Value(), whole.Value()) << cut;
    }
    ContentHash bytewise; // in odd pieces
    for (size_t at = 0; at < text.size(); at += 4099)
        bytewise.Add(text.data() + at, std::min<size_t>(4099, text.size() - at));
    EXPECT_EQ(bytewise.Value(), whole.Value());
    for (const size_t k : {size_t{0}, kS - 1, kS, 2 * kS + 9, text.size() - 1}) {
        std::string other = text;
        other[k] ^= 1;
        ContentHash h;
        h.Add(other.data(), other.size());
        EXPECT_NE(h.Value(), whole.Value()) << k;
    }
    // Two segments exchanged.
    const std::string swapped = text.substr(kS, kS) + text.substr(0, kS) + text.substr(2 * kS);
    ContentHash h;
    h.Add(swapped.data(), swapped.size());
    EXPECT_NE(h.Value(), whole.Value());
}

// The check sum of a file is that of its bytes, for files of no, one, part
// of one and many segments (more than processors).
TEST(ContentHash, OfAFileIsThatOfItsBytes)
{
    TempDir dir;
    constexpr size_t kS = ContentHash::kSegment;
    for (const size_t size : {size_t{0}, size_t{1}, kS - 1, kS, kS + 1, 3 * kS + 5, 9 * kS + kS / 2}) {
        SCOPED_TRACE(size);
        const std::string bytes = Mixed(size);
        const std::string path = dir.Write("file", bytes);
        ContentHash want;
        want.Add(bytes.data(), bytes.size());
        uint64_t got = 0;
        ASSERT_TRUE(HashFile(path, got));
        EXPECT_EQ(got, want.Value());
    }
    uint64_t none = 0;
    EXPECT_FALSE(HashFile(dir.Path("missing"), none));
}

} // namespace
} // namespace kalvimo
