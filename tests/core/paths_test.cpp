// Paths as the storage code splits them: folder and name, roots, absolute
// paths, and the targets a recovery record may name. Windows takes "\" and
// "/", drive letters and UNC paths; POSIX only "/".
#include <gtest/gtest.h>

#include <string>

#include "core/platform/platform.h"
#include "result_file_helpers.h"
#include "core/storage/save_record.h"
#include "storage_helpers.h"
#include "core/storage/temp_file.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kalvimo {
namespace {

using storage::FolderOf;
using storage::IsAbsolutePath;
using storage::NameOf;

struct PathCase {
    const char* path;
    const char* folder;
    const char* name;
    size_t root;
    bool absolute;
};

#if defined(_WIN32)
const PathCase kPaths[] = {
    {"results.dat", "", "results.dat", 0, false},
    {"out\\results.dat", "out\\", "results.dat", 0, false},
    {"out/results.dat", "out/", "results.dat", 0, false},
    {"C:\\Muon\\out/results.dat", "C:\\Muon\\out/", "results.dat", 3, true},
    {"C:/Muon/results.dat", "C:/Muon/", "results.dat", 3, true},
    {"C:results.dat", "C:", "results.dat", 2, false},
    {"\\results.dat", "\\", "results.dat", 1, false},
    {"\\\\server\\share\\Muon\\results.dat", "\\\\server\\share\\Muon\\", "results.dat", 15, true},
    {"\\\\server\\share\\results.dat", "\\\\server\\share\\", "results.dat", 15, true},
    {"//server/share/results.dat", "//server/share/", "results.dat", 15, true},
    {"\\\\?\\C:\\Muon\\results.dat", "\\\\?\\C:\\Muon\\", "results.dat", 7, true},
    {"\\\\?\\UNC\\server\\share\\x.dat", "\\\\?\\UNC\\server\\share\\", "x.dat", 21, true},
    {"D:\\Übung\\bunker.rst", "D:\\Übung\\", "bunker.rst", 3, true},
    {"C:\\", "C:\\", "", 3, true},
};
#else
const PathCase kPaths[] = {
    {"results.dat", "", "results.dat", 0, false},
    {"out/results.dat", "out/", "results.dat", 0, false},
    {"/home/muon/results.dat", "/home/muon/", "results.dat", 1, true},
    {"/results.dat", "/", "results.dat", 1, true},
    {"out\\results.dat", "", "out\\results.dat", 0, false}, // a name with a backslash
    {"C:/results.dat", "C:/", "results.dat", 0, false},
    {"/Übung/bunker.rst", "/Übung/", "bunker.rst", 1, true},
    {"/", "/", "", 1, true},
};
#endif

TEST(Paths, SplitIntoFolderAndNameOnTheSystemsSeparators)
{
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(NameOf(c.path), c.name);
        EXPECT_EQ(FolderOf(c.path) + NameOf(c.path), c.path);
        EXPECT_EQ(platform::RootLength(c.path), c.root);
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute);
    }
}

TEST(Paths, ARecordNamesBareNamesOrAbsolutePathsWithoutDotParts)
{
    struct Case {
        std::string target;
        bool taken;
    };
    const Case cases[] = {
#if defined(_WIN32)
        {"C:\\Muon\\results.dat", true},
        {"C:/Muon/results.dat", true},
        {"\\\\server\\share\\Muon\\results.dat", true},
        {"D:\\Übung\\results.dat", true},
        {"C:\\Muon\\..\\secret.dat", false},
        {"C:\\Muon\\\\results.dat", false},
        {"C:\\Muon\\", false},
        {"C:results.dat", false},           // relative to the working folder of drive C
        {"\\Muon\\results.dat", false},     // relative to the working drive
        {"C:\\Muon\\results.dat:x", false}, // a stream of the file
        {"\\\\server\\share", false},
#else
        {"/home/muon/results.dat", true},
        {"/home/muon/x\\y.dat", true},
        {"/home/muon/../secret.dat", false},
        {"/home//results.dat", false},
        {"/home/muon/", false},
        {"C:\\Muon\\results.dat", true}, // one bare name on POSIX
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        SaveRecord record;
        record.entries = {{RecordEntry::Kind::Put, c.target, "." + NameOf(c.target) + ".kalvimo-abc123", "-"}};
        SaveRecord back;
        std::string problem;
        EXPECT_EQ(ParseSaveRecord(FormatSaveRecord(record), back, problem), c.taken) << problem;
    }
}

#if defined(_WIN32)
// A file another program holds open without sharing it: the error says so
// in German, and the file stays as it is.
TEST(Paths, AFileHeldByAnotherProgramIsReportedInGerman)
{
    testing::TempDir dir;
    const std::string path = dir.Write("results.dat", "held\r\n");
    const HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const platform::OpenedFile opened = platform::OpenRegularForReading(path);
    EXPECT_EQ(opened.handle, -1);
    EXPECT_EQ(platform::SystemErrorText(opened.error),
              "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess verwendet wird");
    ::CloseHandle(held);
    EXPECT_EQ(testing::ReadAll(path), "held\r\n");
}

// The Windows errors that have an errno value are compared as such.
TEST(Paths, WindowsErrorsComeAsTheErrnoValuesTheCoreComparesWith)
{
    testing::TempDir dir;
    const std::string path = dir.Write("results.dat", "x");
    platform::FileHandle handle = platform::kNoFile;
    EXPECT_EQ(platform::CreateNewFile(path, 0666, handle), EEXIST);
    EXPECT_EQ(platform::CreateNewFile(dir.Path("missing\\results.dat"), 0666, handle), ENOENT);
    EXPECT_EQ(platform::SystemErrorText(EDQUOT), "Speicherplatzkontingent überschritten");
    EXPECT_EQ(platform::SystemErrorText(ESTALE), "Veraltete Dateizugriffsnummer (file handle)");
}
#endif

} // namespace
} // namespace kalvimo
