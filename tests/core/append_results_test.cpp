// Results appended to a file through a save: what the file holds afterwards
// and how many results that is, what is refused before anything is written,
// and that a change by another program while the file is copied is not lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/errors.h"
#include "result_file_helpers.h"
#include "core/storage/append_results.h"
#include "core/storage/save_set.h"
#include "core/storage/seen_files.h"
#include "storage_helpers.h"

namespace kalvimo {
namespace {

using testing::FailStep;
using testing::Listing;
using testing::ReadAll;
using testing::TempDir;

const std::string kNew = "n1\r\n12.000000 (5.0 Mpts)\r\nn2\r\n11.000000 (3.0 Mpts)\r\n"; // two results

std::function<void(ByteSink&)> Bytes(const std::string& bytes)
{
    return [bytes](ByteSink& sink) { sink.Write(bytes.data(), bytes.size()); };
}

TEST(ResultsAppend, KeepsThePresentBytesAndCountsTheResultsHeld)
{
    // The copy goes through the file in pieces of this size; a CR LF split
    // between two of them is one line end.
    const size_t chunk = ResultWriter::kBlockSize;
    struct Case {
        const char* name;
        std::optional<std::string> present; // none: no file
        const char* between;                // put between the present bytes and the new results
        int64_t held;
    };
    const Case cases[] = {
        {"no file", std::nullopt, "", 2},
        {"empty file", "", "", 2},
        {"CR LF line ends", "a\r\n1.0 (0.1 Mpts)\r\n", "", 3},
        {"LF line ends", "a\n1.0 (0.1 Mpts)\nb\n2.0 (0.2 Mpts)\n", "", 4},
        {"lone CR line ends", "a\r1.0 (0.1 Mpts)\r", "", 3},
        {"no line end at the end", "a\r\n1.0 (0.1 Mpts)", "\r\n", 3},
        {"one line, no line end", "a", "\r\n", 2},
        {"odd line count", "a\r\nb\r\nc\r\n", "", 3},
        {"empty lines", "\r\n\r\n\n\r", "", 4},
        {"CR LF across two pieces", std::string(chunk - 1, 'a') + "\r\nb\r\nc\r\n", "", 3},
        {"lone CR at the end of a piece", std::string(chunk - 1, 'a') + "\rb\r\nc", "\r\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Path("results.dup");
        if (c.present)
            dir.Write("results.dup", *c.present);
        SeenFiles seen;
        testing::CountingHost host;
        const ResultsAppend append(path, 2, Bytes(kNew), &seen, &host);
        EXPECT_TRUE(append.Needed());
        EXPECT_EQ(append.Appended(), 2);
        SaveAsWhole({append.Item()}, &host, &seen);
        EXPECT_EQ(ReadAll(path), c.present.value_or("") + c.between + kNew);
        EXPECT_EQ(append.Held(), c.held);
        EXPECT_EQ(Listing(dir.Root()), "results.dup"); // no temporary, no recovery record
        EXPECT_FALSE(seen.Changed(path));
    }
}

TEST(ResultsAppend, NothingToAppendLeavesAPresentFileAlone)
{
    TempDir dir;
    const std::string path = dir.Path("results.dup");
    const ResultsAppend none(path, 0, Bytes(""), nullptr, nullptr);
    EXPECT_TRUE(none.Needed()); // an absent file is still created
    SaveAsWhole({none.Item()}, nullptr);
    EXPECT_EQ(ReadAll(path), "");

    dir.Write("results.dup", "a\r\n1.0 (0.1 Mpts)");
    EXPECT_FALSE(ResultsAppend(path, 0, Bytes(""), nullptr, nullptr).Needed());
    EXPECT_TRUE(ResultsAppend(path, 2, Bytes(kNew), nullptr, nullptr).Needed());
}

TEST(ResultsAppend, RefusesAnythingButARegularFileBeforeWriting)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> lay;
        const char* kind;
    };
    const Case cases[] = {
#if !defined(_WIN32) // FIFOs and links to devices are POSIX's
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "eine benannte Pipe (FIFO)"},
        {"device behind a link", [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); },
         "ein zeichenorientiertes Gerät"},
#endif
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "ein Ordner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Path("results.dup");
        c.lay(path);
        try {
            const ResultsAppend append(path, 2, Bytes(kNew), nullptr, nullptr);
            ADD_FAILURE() << "not refused";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), "Datei '" + path +
                                                 "' kann nicht gelesen werden: nur gewöhnliche Dateien werden "
                                                 "gelesen, dies ist " +
                                                 c.kind);
        }
        EXPECT_EQ(Listing(dir.Root()), "results.dup");
    }
}

// Another program writes to the file after it was copied, before the new
// file is put in place: the save refuses, and its bytes stay.
TEST(ResultsAppend, AChangeAfterTheCopyIsRefusedNotLost)
{
    TempDir dir;
    const std::string path = dir.Path("results.dup");
    const std::string old = "a\r\n1.0 (0.1 Mpts)\r\n";
    const std::string other = "b\r\n2.0 (0.2 Mpts)\r\n";
    dir.Write("results.dup", old);
    SeenFiles seen;
    const ResultsAppend append(
        path, 2,
        [&](ByteSink& sink) {
            std::ofstream(path, std::ios::binary | std::ios::app) << other;
            sink.Write(kNew.data(), kNew.size());
        },
        &seen, nullptr);
    EXPECT_THROW(SaveAsWhole({append.Item()}, nullptr, &seen), ChangedOnDiskError);
    EXPECT_EQ(ReadAll(path), old + other);
    EXPECT_EQ(Listing(dir.Root()), "results.dup");

    // A change before the copy is simply copied along.
    dir.Write("results.dup", old);
    SeenFiles seenLater;
    const ResultsAppend later(path, 2, Bytes(kNew), &seenLater, nullptr);
    std::ofstream(path, std::ios::binary | std::ios::app) << other;
    SaveAsWhole({later.Item()}, nullptr, &seenLater);
    EXPECT_EQ(ReadAll(path), old + other + kNew);
    EXPECT_EQ(later.Held(), 4);
}

// A failure anywhere before the new file is in place leaves the old one.
TEST(ResultsAppend, AFailedSaveLeavesTheOldFile)
{
    for (const WriteStep step : {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        TempDir dir;
        const std::string path = dir.Path("results.dup");
        const std::string old = "a\r\n1.0 (0.1 Mpts)";
        dir.Write("results.dup", old);
        const ResultsAppend append(path, 2, Bytes(kNew), nullptr, nullptr);
        {
            const FailStep fail(step, "results.dup", ENOSPC);
            EXPECT_THROW(SaveAsWhole({append.Item()}, nullptr), IoError);
        }
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(Listing(dir.Root()), "results.dup");
    }
}

} // namespace
} // namespace kalvimo
