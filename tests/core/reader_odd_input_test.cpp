// The reader on files that are not what it expects: things that are no
// regular file, score lines that do not convert, long or unreadable texts in
// messages, odd line counts, and the direct parse of the usual score fields.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/numbers/convert.h"
#include "core/platform/platform.h"
#include "result_file_helpers.h"
#include "core/results/reader.h"
#include "core/results/text_file.h"

namespace kalvimo {
namespace {

using namespace std::string_literals;
using testing::CountingHost;
using testing::TempDir;

TEST(ReaderFiles, OnlyRegularFilesAreReadAndOthersAreRefusedAtOnce)
{
    TempDir dir;
    struct Case {
        std::string path;
        std::string kind;
    };
#if defined(_WIN32)
    // No FIFOs in folders on Windows; its devices have reserved names.
    const Case cases[] = {
        {"NUL", "ein zeichenorientiertes Gerät"},
        {dir.Root().string(), "ein Ordner"},
    };
#else
    const std::string fifo = dir.Path("results.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string toZero = dir.Path("bunker.rst");
    ASSERT_EQ(::symlink("/dev/zero", toZero.c_str()), 0);
    const std::string toFifo = dir.Path("results.dat");
    ASSERT_EQ(::symlink(fifo.c_str(), toFifo.c_str()), 0);
    const Case cases[] = {
        {fifo, "eine benannte Pipe (FIFO)"},       {toFifo, "eine benannte Pipe (FIFO)"},
        {toZero, "ein zeichenorientiertes Gerät"}, {"/dev/null", "ein zeichenorientiertes Gerät"},
        {dir.Root().string(), "ein Ordner"},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string expected = "Datei '" + c.path +
                                     "' kann nicht gelesen werden: nur gewöhnliche Dateien werden gelesen, dies ist " +
                                     c.kind;
        ResultTable table(4);
        table[1].DesignLine = "kept";
        Figures figures{.Count = -1, .Best = 1.0, .Points = 3};
        CountingHost host;
        try {
            ReadResultFile(c.path, table, 4, figures, &host);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(e.what(), expected);
        }
        EXPECT_EQ(figures.Count, -1);
        EXPECT_EQ(figures.Points, 3);
        EXPECT_EQ(table[1].DesignLine, "kept");
        EXPECT_EQ(host.processed, 0);
        try {
            ReadWholeFile(c.path);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(e.what(), expected);
        }
        int handed = 0;
        try {
            StreamResults(c.path, [&](std::string_view, std::string_view) { return ++handed > 0; });
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(e.what(), expected);
        }
        EXPECT_EQ(handed, 0);
    }
}

TEST(ReaderFiles, AFileThatCannotBeOpenedIsReportedInGerman)
{
    TempDir dir;
    const std::string missing = dir.Path("results.dat");
    ResultTable table(2);
    Figures figures{.Count = -1};
    try {
        ReadResultFile(missing, table, 2, figures, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.what(), "Datei '" + missing + "' kann nicht geöffnet werden: " + platform::SystemErrorText(ENOENT));
        EXPECT_EQ(std::string(e.what()).find("No such"), std::string::npos);
    }
}

// A large file is read in parts on several processors: every byte lands in
// its place, and a file shorter than asked for (it may have been cut since
// it was opened) gives what it holds, with the position at its end.
TEST(ReaderFiles, ALargeFileReadInPartsGivesEveryByteAndStopsWhereItEnds)
{
    TempDir dir;
    std::string bytes(40 * (size_t{1} << 20) + 123, '\0');
    std::mt19937 random(3);
    for (char& c : bytes)
        c = static_cast<char>('a' + random() % 26);
    const std::string path = dir.Write("results.dat", bytes);
    {
        const FileBlock block(path);
        ASSERT_EQ(block.Size(), bytes.size());
        EXPECT_EQ(std::string_view(block.Data(), block.Size()), bytes);
    }
    for (const size_t fileSize : {bytes.size(), size_t{20} << 20, size_t{7}}) {
        SCOPED_TRACE(fileSize);
        std::filesystem::resize_file(path, fileSize);
        const platform::OpenedFile opened = platform::OpenRegularForReading(path);
        ASSERT_GE(opened.handle, 0);
        std::string into(bytes.size() + 5000, '-');
        int error = 0;
        EXPECT_EQ(platform::ReadStartInParallel(opened.handle, into.data(), into.size(), &error),
                  static_cast<int64_t>(fileSize));
        EXPECT_EQ(into.substr(0, fileSize), bytes.substr(0, fileSize));
        EXPECT_EQ(into.find_first_not_of('-', fileSize), std::string::npos);
        char more = 0;
        EXPECT_EQ(platform::ReadBytes(opened.handle, &more, 1, &error), 0);
        EXPECT_EQ(platform::CloseFile(opened.handle), 0);
    }
}

// A line holds at most 16 MiB and a block at most 4 GiB: a longer line is
// refused as the result it stands in, a larger file before any of it is read,
// copied or mapped.
TEST(ReaderFiles, LinesAndFilesBeyondWhatALineCanHoldAreRefused)
{
    TempDir dir;
    const std::string score = "\n1.000000 (1.0 Mpts)\n";
    for (const bool map : {false, true}) {
        SCOPED_TRACE(map ? "mapped" : "copied");
        MapFilesWhenReading(map);
        ResultTable table(2);
        Figures figures{.Count = -1};
        const std::string longest = dir.Write("results.dat", std::string(Line::kMaxSize, 'x') + score);
        ReadResultFile(longest, table, 2, figures, nullptr);
        EXPECT_EQ(figures.Count, 1);
        EXPECT_EQ(table[1].DesignLine.size(), Line::kMaxSize);
        EXPECT_EQ(table[1].DesignLine.View().find_first_not_of('x'), std::string_view::npos);
        EXPECT_EQ(table[1].ScoreLine, "1.000000 (1.0 Mpts)");

        ResultTable other(2);
        Figures none{.Count = -1};
        const std::string tooLong =
            dir.Write("results.txt", "d\n" + score.substr(1) + std::string(Line::kMaxSize + 1, 'y') + score);
        try {
            ReadResultFile(tooLong, other, 2, none, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), "Zeile zu lang in results.txt, Result 2");
        }
        EXPECT_EQ(none.Count, -1);

        const std::string huge = dir.Path("bunker.rst");
        std::filesystem::resize_file(dir.Write("bunker.rst", ""), blocks::kMaxBytes + 1);
        try {
            const FileBlock block(huge);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), "Datei '" + huge + "' kann nicht gelesen werden: zu groß");
        }
    }
    MapFilesWhenReading(false);
}

TEST(ReaderMessages, EveryErrorOfAResultNamesTheFileAndTheResult)
{
    struct Case {
        std::string score;
        ErrorKind kind;
        std::string message;
    };
    const std::string big = "1.000000 (214748364.7 Mpts)";
    const Case cases[] = {
        {"12.345678 (1.25 Mpts)", ErrorKind::Convert,
         "Fehler in results.dat, Result 2: '1.,5' ist kein gültiger Gleitkommawert"},
        {"ab.cdefgh (1.0 Mpts)", ErrorKind::Convert,
         "Fehler in results.dat, Result 2: 'ab,cdefgh' ist kein gültiger Gleitkommawert"},
        {"12.345678 (214748364.8 Mpts)", ErrorKind::Range, "Fehler in results.dat, Result 2: Integer-Überlauf"},
        {big, ErrorKind::Range, "Fehler in results.dat, Result 2: Integer-Überlauf"}, // the sum leaves int32
        {"12.345678 (4.5 Mpts", ErrorKind::Format,
         "Ungültige Punktezeile in results.dat, Result 2: '12.345678 (4.5 Mpts'"},
        {"7.1\t3456 (0\r5 Mpts)", ErrorKind::Convert,
         "Fehler in results.dat, Result 2: '7,1\\t3456' ist kein gültiger Gleitkommawert"},
        {"12.345678 (\x01"
         "2.5 Mpts)"s,
         ErrorKind::Convert,
         "Fehler in results.dat, Result 2: '\\x01"
         "2,5' ist kein gültiger Gleitkommawert"},
        {"12.345678 \0(4.5Mpts)"s, ErrorKind::Format,
         "Ungültige Punktezeile in results.dat, Result 2: '12.345678 \\x00(4.5Mpts)'"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ResultTable table(4);
        Figures figures{.Count = -1};
        const std::string path = dir.Write("results.dat", "d1\n" + big + "\nd2\n" + c.score + "\n");
        try {
            ReadResultFile(path, table, 4, figures, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), c.kind);
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(figures.Count, -1);
    }
}

TEST(ReaderMessages, TextFromTheFileIsShownCutAndWithVisibleEscapes)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    const Case cases[] = {
        {"", ""},
        {"12.3 (4.5 Mpts)", "12.3 (4.5 Mpts)"},
        {"a\tb\rc\nd\0e\x1f\x7f"s, "a\\tb\\rc\\nd\\x00e\\x1f\\x7f"},
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(81, 'x'), std::string(80, 'x') + ellipsis},
        {std::string(10000, 'x'), std::string(80, 'x') + ellipsis},
        {std::string(79, 'x') + "\t", std::string(79, 'x') + ellipsis},       // an escape is not split
        {std::string(79, 'x') + "äb", std::string(79, 'x') + "ä" + ellipsis}, // nor a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownText(c.text), c.shown) << c.text.size();

    // A 10 KB points field that does not convert gives a short message.
    TempDir dir;
    ResultTable table(2);
    Figures figures;
    const std::string path = dir.Write("results.txt", "d\n12.345678 (" + std::string(10000, '9') + "x Mpts)\n");
    try {
        ReadResultFile(path, table, 2, figures, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.what(), "Fehler in results.txt, Result 1: '" + std::string(80, '9') + ellipsis +
                                "' ist kein gültiger Gleitkommawert");
    }
}

TEST(ReaderOutcome, TellsTheLineCountSoThatAnOddOneCanBeNoted)
{
    struct Case {
        std::string bytes;
        int64_t lines;
        int32_t count;
    };
    const std::string s = "7.123456 (0.5 Mpts)";
    const Case cases[] = {
        {"", 0, 0},
        {"d\r\n", 1, 0},
        {"d\r\n" + s + "\r\n", 2, 1},
        {"d\n" + s + "\nlast", 3, 1},
        {"\r" + s + "\r\r", 3, 1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        ResultTable table(4);
        Figures figures{.Count = -1};
        CountingHost host;
        const ReadOutcome outcome = ReadResultFile(dir.Write("results.txt", c.bytes), table, 4, figures, &host);
        EXPECT_EQ(outcome.Lines, c.lines);
        EXPECT_EQ(outcome.OddLineCount(), c.lines % 2 == 1);
        EXPECT_EQ(figures.Count, c.count);
        EXPECT_TRUE(host.messages.empty());
    }
    EXPECT_EQ(OddLineCountMessage("results.txt", 5),
              "results.txt hat eine ungerade Zahl von Zeilen (5): Die letzte Zeile gehört zu keinem Result "
              "(vielleicht schreibt der Client sie gerade). Damit sie nicht verloren geht, ersetzt Kalvimo die Datei "
              "nicht, bis sie wieder eine gerade Zahl von Zeilen hat und neu eingelesen ist.");
}

// The usual score fields are computed without the general conversion; they
// must give exactly what it gives.
TEST(ParseScoreLine, TheDirectParseOfUsualFieldsEqualsTheConversion)
{
    std::mt19937 random(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    ResultTable table(1);
    for (int round = 0; round < 200000; ++round) {
        const int whole = pick(0, 99);
        const int micro = pick(0, 999999);
        const int64_t mptsWhole = round % 7 == 0 ? pick(0, 214748363) : pick(0, 9999);
        const int tenth = pick(0, 9);
        char line[80];
        std::snprintf(line, sizeof line, "%d.%06d (%lld.%d Mpts)", whole, micro, static_cast<long long>(mptsWhole),
                      tenth);
        char percentText[16];
        std::snprintf(percentText, sizeof percentText, "%d,%06d", whole, micro);
        char pointsText[32];
        std::snprintf(pointsText, sizeof pointsText, "%lld,%d", static_cast<long long>(mptsWhole), tenth);

        table[1].ScoreLine = line;
        Figures figures;
        ParseScoreLine(table, 1, figures);
        ASSERT_EQ(table[1].Percent, StrToFloat(percentText)) << line;
        ASSERT_EQ(table[1].Points, StrToTenths(pointsText)) << line;
    }
}

} // namespace
} // namespace kalvimo
