// The recovery record is the only thing a later start acts on after an
// interruption. A crafted or broken one must not move, replace or delete any
// file, in its folder or elsewhere: it is left alone with its files, the user
// is told, and no save goes into that folder while it lies there.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>

#include "core/errors.h"
#include "result_file_helpers.h"
#include "core/storage/save_record.h"
#include "core/storage/save_set.h"
#include "core/storage/temp_file.h"
#include "storage_helpers.h"

namespace kalvimo {
namespace {

using testing::ReadAll;
using testing::TempDir;

// device:inode:size:time of a file, as a record names it.
std::string Identity(const std::string& path)
{
    const platform::FileStatus st = platform::StatusOf(path);
    EXPECT_TRUE(st.exists) << path;
    return std::to_string(st.device) + ":" + std::to_string(st.inode) + ":" + std::to_string(st.size) + ":" +
           std::to_string(st.mtimeNs);
}

// What the two folders hold, name by name with the bytes of each file.
std::string Snapshot(const TempDir& dest, const TempDir& elsewhere)
{
    std::string out;
    for (const TempDir* d : {&dest, &elsewhere})
        for (const auto& e : std::filesystem::directory_iterator(d->Root())) {
            const std::string name = e.path().filename().string();
            out += name + "=";
            if (e.is_symlink())
                out += "link:" + std::filesystem::read_symlink(e.path()).string();
            else if (e.is_regular_file())
                out += ReadAll(e.path().string());
            else
                out += "<other>";
            out += "\n";
        }
    return out;
}

struct Case {
    const char* name;
    // Lays the record (and anything else) into dest; elsewhere is an
    // unrelated folder of the user's.
    std::function<void(const TempDir& dest, const TempDir& elsewhere)> lay;
    const char* reason; // part of the message
};

void Record(const TempDir& dest, const std::string& text) { dest.Write(kSaveRecordName, text); }

// A path as a second-version record holds it: each backslash (Windows' separator) escaped.
std::string Field(const std::string& path)
{
    std::string out;
    for (char c : path)
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

const Case kCases[] = {
    {"an absolute path outside",
     [](const TempDir& d, const TempDir& e) {
         Record(d, "kalvimo save 1\nput\t" + e.Path("secret") + "\t" + e.Path("moved") + "\t-\n");
     },
     "Zeile 2"},
    {"a put onto an existing file, its identity taken with stat",
     [](const TempDir& d, const TempDir& e) {
         Record(d, "kalvimo save 1\nput\t" + e.Path("secret") + "\t" + e.Path("other") + "\t" +
                       Identity(e.Path("other")) + "\n");
     },
     "Zeile 2"},
    {"a relative path with ..",
     [](const TempDir& d, const TempDir& e) {
         const std::string up = "../" + e.Root().filename().string() + "/";
         Record(d, "kalvimo save 2\nput\t" + up + "other\t.other.kalvimo-abcdef\t-\n");
         e.Write(".other.kalvimo-abcdef", "crafted");
     },
     "Ziel außerhalb der Regeln"},
    {"an absolute target with a name that is no temporary of it",
     [](const TempDir& d, const TempDir& e) {
         Record(d, "kalvimo save 2\nput\t" + Field(e.Path("other")) + "\tsecret\t-\n");
     },
     "keine Datei, die Kalvimo"},
    {"a put from a temporary of another target",
     [](const TempDir& d, const TempDir&) {
         d.Write(".bunker.rst.kalvimo-abcdef", "crafted");
         Record(d, "kalvimo save 2\nput\tresults.dat\t.bunker.rst.kalvimo-abcdef\t-\n");
     },
     "keine Datei, die Kalvimo"},
    {"a delete of another name",
     [](const TempDir& d, const TempDir&) {
         Record(d, "kalvimo save 2\ndelete\tnotes.txt\t" + Identity(d.Path("notes.txt")) + "\n");
     },
     "löscht nie"},
    {"a delete of a file elsewhere, its identity taken with stat",
     [](const TempDir& d, const TempDir& e) {
         e.Write("results.dat", "theirs\r\n");
         Record(d, "kalvimo save 2\ndelete\t" + Field(e.Path("results.dat")) + "\t" + Identity(e.Path("results.dat")) +
                       "\n");
     },
     "außerhalb ihres Ordners"},
    {"a second name elsewhere",
     [](const TempDir& d, const TempDir& e) { Record(d, "kalvimo save 1\nbackup\t" + e.Path("secret") + "\n"); },
     "Zeile 2"},
    {"an unknown header",
     [](const TempDir& d, const TempDir&) {
         d.Write(".results.dat.kalvimo-abcdef", "new\r\n");
         Record(d, "kalvimo save 3\nput\tresults.dat\t.results.dat.kalvimo-abcdef\t-\n");
     },
     "unbekannten Version"},
    {"CR LF line ends",
     [](const TempDir& d, const TempDir&) {
         d.Write(".results.dat.kalvimo-abcdef", "new\r\n");
         Record(d, "kalvimo save 1\r\nput\t.results.dat.kalvimo-abcdef\tresults.dat\t-\r\n");
     },
     "unbekannten Version"},
    {"cut short",
     [](const TempDir& d, const TempDir&) {
         d.Write(".results.dat.kalvimo-abcdef", "new\r\n");
         Record(d, "kalvimo save 2\nput\tresults.dat\t.results.dat.kal");
     },
     "unvollständig"},
    {"an unknown escape",
     [](const TempDir& d, const TempDir&) { Record(d, "kalvimo save 2\nput\tresults\\q.dat\t.x.kalvimo-abcdef\t-\n"); },
     "unbekannte Zeichen"},
#if !defined(_WIN32) // links, FIFOs and POSIX owners and permissions
    {"a symbolic link",
     [](const TempDir& d, const TempDir& e) {
         e.Write("record", "kalvimo save 2\nput\tresults.dat\t.results.dat.kalvimo-abcdef\t-\n");
         d.Write(".results.dat.kalvimo-abcdef", "new\r\n");
         std::filesystem::create_symlink(e.Path("record"), d.Path(kSaveRecordName));
     },
     "symbolische Verknüpfung"},
    {"a link to /dev/zero",
     [](const TempDir& d, const TempDir&) { std::filesystem::create_symlink("/dev/zero", d.Path(kSaveRecordName)); },
     "symbolische Verknüpfung"},
    {"a FIFO", [](const TempDir& d, const TempDir&) { ASSERT_EQ(::mkfifo(d.Path(kSaveRecordName).c_str(), 0600), 0); },
     "benannte Pipe (FIFO)"},
#endif
    {"a folder", [](const TempDir& d, const TempDir&) { std::filesystem::create_directory(d.Path(kSaveRecordName)); },
     "ein Ordner"},
#if !defined(_WIN32)
    {"writable by others",
     [](const TempDir& d, const TempDir&) {
         d.Write(".results.dat.kalvimo-abcdef", "new\r\n");
         Record(d, "kalvimo save 2\nput\tresults.dat\t.results.dat.kalvimo-abcdef\t-\n");
         std::filesystem::permissions(d.Path(kSaveRecordName), std::filesystem::perms(0622));
     },
     "andere Benutzer dürfen sie ändern"},
    {"another user's",
     [](const TempDir& d, const TempDir&) {
         d.Write(".results.dat.kalvimo-abcdef", "new\r\n");
         Record(d, "kalvimo save 2\nput\tresults.dat\t.results.dat.kalvimo-abcdef\t-\n");
         ASSERT_EQ(::chown(d.Path(kSaveRecordName).c_str(), 65534, 65534), 0) << "the tests run as root";
     },
     "einem anderen Benutzer"},
#endif
    {"too large",
     [](const TempDir& d, const TempDir&) { Record(d, "kalvimo save 2\n" + std::string(300 * 1024, 'x') + "\n"); },
     "zu groß"},
};

TEST(SaveRecord, ACraftedOrBrokenRecordIsLeftAloneWithEveryFile)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dest, elsewhere;
        dest.Write("results.dat", "mine\r\n1.000000 (1.0 Mpts)\r\n");
        dest.Write("notes.txt", "notes");
        elsewhere.Write("secret", "secret");
        elsewhere.Write("other", "other");
        c.lay(dest, elsewhere);
        const std::string before = Snapshot(dest, elsewhere);

        const std::string message = RecoverInterruptedSave(dest.Root().string());
        EXPECT_NE(message.find("liegt eine Sicherungsnotiz '.kalvimo-save', nach der Kalvimo nichts tut"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(Snapshot(dest, elsewhere), before);
        EXPECT_TRUE(InterruptedSaveWaits(dest.Root().string()));

        // No save goes into the folder while the record lies there.
        try {
            SaveAsWhole({{dest.Path("results.dat"), [](ByteSink& sink) { sink.Write("x\r\ny\r\n", 6); }}}, nullptr);
            ADD_FAILURE() << "saved";
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find("Es wurde nichts gesichert, alle Dateien sind unverändert."),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(Snapshot(dest, elsewhere), before);
    }
}

TEST(SaveRecord, WhatASaveWritesReadsBackEvenWithTabsAndLineEndsInPaths)
{
    SaveRecord record;
#if defined(_WIN32)
    // "\\" separates here (and is escaped in the record like any other).
    record.entries = {
        {RecordEntry::Kind::Put, "C:\\a\tb\\c\nd/x y\r.dat", ".x y\r.dat.kalvimo-abc123", "1:2:3:-4"},
        {RecordEntry::Kind::Backup, "C:\\a\tb\\c\nd/x y\r.dat", ".x y\r.dat.kalvimo-XYZ789", ""},
        {RecordEntry::Kind::Delete, "bunker.rst", "", "-"},
    };
#else
    record.entries = {
        {RecordEntry::Kind::Put, "/a\tb/c\nd/x\\y\r.dat", ".x\\y\r.dat.kalvimo-abc123", "1:2:3:-4"},
        {RecordEntry::Kind::Backup, "/a\tb/c\nd/x\\y\r.dat", ".x\\y\r.dat.kalvimo-XYZ789", ""},
        {RecordEntry::Kind::Delete, "bunker.rst", "", "-"},
    };
#endif
    const std::string text = FormatSaveRecord(record);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    SaveRecord back;
    std::string problem;
    ASSERT_TRUE(ParseSaveRecord(text, back, problem)) << problem;
    ASSERT_EQ(back.entries.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(back.entries[k].kind, record.entries[k].kind);
        EXPECT_EQ(back.entries[k].target, record.entries[k].target);
        EXPECT_EQ(back.entries[k].name, record.entries[k].name);
        EXPECT_EQ(back.entries[k].before, record.entries[k].before);
    }
}

// A record of the first version, as an interrupted save of an earlier
// Kalvimo left it, is still finished.
TEST(SaveRecord, AFirstVersionRecordIsFinished)
{
    TempDir dir;
    dir.Write("results.dat", "old\r\n1.000000 (1.0 Mpts)\r\n");
    dir.Write(".results.dat.kalvimo-abc123", "new\r\n2.000000 (2.0 Mpts)\r\n");
    std::filesystem::create_hard_link(dir.Path("results.dat"), dir.Path(".results.dat.kalvimo-XYZ789"));
    dir.Write(kSaveRecordName, "kalvimo save 1\nput\t.results.dat.kalvimo-abc123\tresults.dat\t" +
                                   Identity(dir.Path("results.dat")) + "\nbackup\t.results.dat.kalvimo-XYZ789\n");
    std::filesystem::permissions(dir.Path(kSaveRecordName), std::filesystem::perms(0600));
    const std::string message = RecoverInterruptedSave(dir.Root().string());
    EXPECT_NE(message.find("Jetzt gesichert: results.dat."), std::string::npos) << message;
    EXPECT_EQ(ReadAll(dir.Path("results.dat")), "new\r\n2.000000 (2.0 Mpts)\r\n");
    EXPECT_EQ(testing::Listing(dir.Root()), "results.dat");
}

} // namespace
} // namespace kalvimo
