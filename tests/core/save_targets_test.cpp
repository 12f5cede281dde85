// Where a save writes: only over a regular file or into a missing name of an
// existing folder (links followed to such a place); temporaries beside a
// link's target are found again; folders that cannot be flushed are reported;
// a recovery that cannot finish keeps what it needs for the next try.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "core/errors.h"
#include "result_file_helpers.h"
#include "core/storage/safe_write.h"
#include "core/storage/save_set.h"
#include "core/storage/temp_file.h"
#include "storage_helpers.h"

namespace kalvimo {
namespace {

using testing::FailStep;
using testing::ReadAll;
using testing::TempDir;

const std::string kNew = "new\r\n2.000000 (2.0 Mpts)\r\n";

#if defined(_WIN32)
// Links, FIFOs, sockets and devices in a folder, and child processes from
// fork(), are POSIX's; these tests lay them.
TEST(SaveTargets, OnlyARegularFileOrAMissingNameInAFolderIsWritten)
{
    GTEST_SKIP() << "lays links, FIFOs, a socket and a device node";
}
TEST(SaveTargets, TemporariesBesideALinksTargetAreFoundAgain)
{
    GTEST_SKIP() << "follows a symbolic link and kills the save in a child process made with fork()";
}
#else
SaveItem NewBytesTo(const std::string& path)
{
    return {path, [](ByteSink& sink) { sink.Write(kNew.data(), kNew.size()); }};
}

std::string KindAt(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    if (S_ISLNK(st.st_mode))
        return "link";
    if (S_ISCHR(st.st_mode))
        return "character device";
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISSOCK(st.st_mode))
        return "socket";
    if (S_ISREG(st.st_mode))
        return "file:" + ReadAll(path);
    return "other";
}

TEST(SaveTargets, OnlyARegularFileOrAMissingNameInAFolderIsWritten)
{
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> lay; // lays "out" (and what it leads to)
        const char* refusal;                     // part of the message; nullptr: written
        const char* written;                     // the file that then holds the new bytes
    };
    const Case cases[] = {
        {"a link to a character device",
         [](const TempDir& d) {
             ASSERT_EQ(::mknod(d.Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "the tests run as root";
             std::filesystem::create_symlink(d.Path("null"), d.Path("out"));
         },
         "nur gewöhnliche Dateien werden ersetzt, dies ist ein zeichenorientiertes Gerät", nullptr},
        {"a FIFO", [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.Path("out").c_str(), 0600), 0); },
         "nur gewöhnliche Dateien werden ersetzt, dies ist eine benannte Pipe (FIFO)", nullptr},
        {"a link to a FIFO",
         [](const TempDir& d) {
             ASSERT_EQ(::mkfifo(d.Path("fifo").c_str(), 0600), 0);
             std::filesystem::create_symlink("fifo", d.Path("out"));
         },
         "eine benannte Pipe (FIFO)", nullptr},
        {"a socket",
         [](const TempDir& d) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", d.Path("out").c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         "dies ist ein Socket", nullptr},
        {"a link in a circle", [](const TempDir& d) { std::filesystem::create_symlink("out", d.Path("out")); },
         "Zu viele Ebenen symbolischer Verknüpfungen", nullptr},
        {"a link to a missing folder",
         [](const TempDir& d) { std::filesystem::create_symlink("gone/results.dat", d.Path("out")); },
         "Datei oder Verzeichnis nicht gefunden", nullptr},
        {"a link to a missing name in a folder",
         [](const TempDir& d) { std::filesystem::create_symlink("results.dat", d.Path("out")); }, nullptr,
         "results.dat"},
        {"a link to a regular file",
         [](const TempDir& d) {
             d.Write("results.dat", "old\r\n");
             std::filesystem::create_symlink("results.dat", d.Path("out"));
         },
         nullptr, "results.dat"},
    };
    using Save = std::function<void(const std::string&)>;
    const Save saves[] = {
        [](const std::string& path) { SaveAsWhole({NewBytesTo(path)}, nullptr); },
        [](const std::string& path) {
            WriteFileSafely(path, [](ByteSink& sink) { sink.Write(kNew.data(), kNew.size()); });
        },
    };
    for (const Case& c : cases)
        for (const Save& save : saves) {
            SCOPED_TRACE(c.name);
            TempDir dir;
            c.lay(dir);
            const std::string before = testing::Listing(dir.Root());
            const std::string kindBefore = KindAt(dir.Path("out"));
            if (c.refusal) {
                try {
                    save(dir.Path("out"));
                    ADD_FAILURE() << "written";
                } catch (const IoError& e) {
                    EXPECT_NE(
                        std::string(e.what()).find("Datei '" + dir.Path("out") + "' kann nicht geschrieben werden"),
                        std::string::npos)
                        << e.what();
                    EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
                }
                EXPECT_EQ(testing::Listing(dir.Root()), before);
                EXPECT_EQ(KindAt(dir.Path("out")), kindBefore);
                if (std::filesystem::exists(dir.Path("null"))) {
                    EXPECT_EQ(KindAt(dir.Path("null")), "character device");
                }
            } else {
                save(dir.Path("out"));
                EXPECT_EQ(KindAt(dir.Path("out")), "link");
                EXPECT_EQ(ReadAll(dir.Path(c.written)), kNew);
            }
        }
}

// Runs the save in a child that ends itself at the first step of the kind
// for a path ending in pathEnd; true when it got there.
bool SaveKilledAtStep(const std::vector<SaveItem>& items, WriteStep step, const std::string& pathEnd)
{
    return testing::SaveKilledWhere(items, {step, pathEnd, "", 1});
}

// results.dat is a link to a file in a folder whose name holds a tab and a
// line end: the temporaries lie beside the link's target, and both a save
// killed while writing and one killed after its record are cleaned up or
// finished by the recovery of the link's folder.
TEST(SaveTargets, TemporariesBesideALinksTargetAreFoundAgain)
{
    TempDir dest, other;
    const std::string odd = other.Path("a\tb\nc");
    std::filesystem::create_directory(odd);
    const std::string real = odd + "/results.dat";
    {
        std::FILE* f = std::fopen(real.c_str(), "wb");
        std::fputs("old\r\n1.000000 (1.0 Mpts)\r\n", f);
        std::fclose(f);
    }
    std::filesystem::create_symlink(real, dest.Path("results.dat"));
    const std::string oddListing = testing::Listing(odd);

    ASSERT_TRUE(SaveKilledAtStep({NewBytesTo(dest.Path("results.dat"))}, WriteStep::Sync, "results.dat"));
    EXPECT_NE(testing::Listing(odd), oddListing); // the unfinished temporary
    std::string message = RecoverInterruptedSave(dest.Root().string());
    EXPECT_NE(message.find("Ihre unfertigen Dateien sind entfernt"), std::string::npos) << message;
    EXPECT_EQ(testing::Listing(odd), oddListing);
    EXPECT_EQ(ReadAll(real), "old\r\n1.000000 (1.0 Mpts)\r\n");

    ASSERT_TRUE(SaveKilledAtStep({NewBytesTo(dest.Path("results.dat"))}, WriteStep::Rename, real));
    ASSERT_TRUE(InterruptedSaveWaits(dest.Root().string()));
    message = RecoverInterruptedSave(dest.Root().string());
    EXPECT_NE(message.find("Jetzt gesichert: results.dat."), std::string::npos) << message;
    EXPECT_EQ(ReadAll(real), kNew);
    EXPECT_EQ(testing::Listing(odd), oddListing);
    EXPECT_EQ(testing::Listing(dest.Root()), "results.dat");
    EXPECT_EQ(KindAt(dest.Path("results.dat")), "link");
}

#endif

TEST(SaveTargets, TheCleanupSparesTheTemporariesOfARunningSave)
{
    TempDir dir;
    dir.Write("results.dat", "old\r\n");
    dir.Write(".results.dat.kalvimo-abc123", "left by a save that was killed");
    {
        storage::TempFile running(dir.Path("results.dat"), dir.Path("results.dat"));
        running.Write("half", 4);
        const std::string message = RecoverInterruptedSave(dir.Root().string());
        EXPECT_NE(message.find("Ihre unfertigen Dateien sind entfernt"), std::string::npos) << message;
        EXPECT_TRUE(std::filesystem::exists(running.Path()));
        EXPECT_FALSE(std::filesystem::exists(dir.Path(".results.dat.kalvimo-abc123")));
        running.Finish(); // complete, not yet put in place: still in use
        EXPECT_EQ(RecoverInterruptedSave(dir.Root().string()), "");
        EXPECT_TRUE(std::filesystem::exists(running.Path()));
    }
    EXPECT_EQ(testing::Listing(dir.Root()), "results.dat");
}

#if defined(_WIN32)
TEST(SaveTargets, AFolderThatCannotBeFlushedIsReported)
{
    GTEST_SKIP() << "Windows flushes no folders, and the test reaches the other folder through a symbolic link";
}
TEST(SaveTargets, ARecoveryThatCannotRenameKeepsTheRecordAndTheTemporary)
{
    GTEST_SKIP() << "the save is killed in a child process made with fork()";
}
#else
TEST(SaveTargets, AFolderThatCannotBeFlushedIsReported)
{
    TempDir dest, other;
    other.Write("bunker.rst", "old bunker\r\n");
    std::filesystem::create_symlink(other.Path("bunker.rst"), dest.Path("bunker.rst"));
    dest.Write("results.txt", "old txt\r\n");
    const auto items = [&] {
        return std::vector<SaveItem>{NewBytesTo(dest.Path("results.txt")), NewBytesTo(dest.Path("bunker.rst"))};
    };
    {
        // Before the record: the other folder's temporary must be on the disk.
        FailStep fail(WriteStep::SyncFolder, other.Root().filename().string() + "/", EIO);
        try {
            SaveAsWhole(items(), nullptr);
            ADD_FAILURE() << "saved";
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find("Es wurde nichts gesichert"), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadAll(dest.Path("results.txt")), "old txt\r\n");
        EXPECT_EQ(ReadAll(other.Path("bunker.rst")), "old bunker\r\n");
        EXPECT_EQ(testing::Listing(dest.Root()), "bunker.rst results.txt");
        EXPECT_EQ(testing::Listing(other.Root()), "bunker.rst");
    }
    {
        // After the files are in place: saved, and said so with the failure.
        FailStep fail(WriteStep::SyncFolder, other.Root().filename().string() + "/", EIO, 2);
        try {
            SaveAsWhole(items(), nullptr);
            ADD_FAILURE() << "no report";
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find("Die Dateien sind gesichert, aber der Ordner"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("Eingabe-/Ausgabefehler"), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadAll(dest.Path("results.txt")), kNew);
        EXPECT_EQ(ReadAll(other.Path("bunker.rst")), kNew);
        EXPECT_EQ(testing::Listing(dest.Root()), "bunker.rst results.txt");
        EXPECT_EQ(testing::Listing(other.Root()), "bunker.rst");
    }
}

TEST(SaveTargets, ARecoveryThatCannotRenameKeepsTheRecordAndTheTemporary)
{
    TempDir dir;
    dir.Write("results.dat", "old\r\n1.000000 (1.0 Mpts)\r\n");
    ASSERT_TRUE(SaveKilledAtStep({NewBytesTo(dir.Path("results.dat"))}, WriteStep::Rename, "/results.dat"));
    const std::string listing = testing::Listing(dir.Root());
    {
        FailStep fail(WriteStep::Rename, "/results.dat", EROFS);
        const std::string message = RecoverInterruptedSave(dir.Root().string());
        EXPECT_NE(message.find("konnte noch nicht zu Ende geführt werden"), std::string::npos) << message;
        EXPECT_NE(message.find("results.dat (Das Dateisystem ist nur lesbar)"), std::string::npos) << message;
        EXPECT_NE(message.find("der nächste Start versucht es wieder"), std::string::npos) << message;
    }
    EXPECT_EQ(testing::Listing(dir.Root()), listing);
    EXPECT_EQ(ReadAll(dir.Path("results.dat")), "old\r\n1.000000 (1.0 Mpts)\r\n");
    const std::string message = RecoverInterruptedSave(dir.Root().string());
    EXPECT_NE(message.find("Jetzt gesichert: results.dat."), std::string::npos) << message;
    EXPECT_EQ(ReadAll(dir.Path("results.dat")), kNew);
    EXPECT_EQ(testing::Listing(dir.Root()), "results.dat");
}
#endif

} // namespace
} // namespace kalvimo
