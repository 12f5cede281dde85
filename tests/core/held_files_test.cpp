// A result file that another program holds: on Windows a file held open
// without delete sharing (the client, an editor) or marked read-only cannot
// be replaced, so a save refuses as a whole before anything is replaced,
// names the file and says what to do; every file stays as it was. POSIX
// replaces such files: there the save goes ahead.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/platform/platform.h"
#include "result_file_helpers.h"
#include "core/storage/fault_points.h"
#include "core/storage/save_set.h"
#include "storage_helpers.h"

namespace kalvimo {
namespace {

using testing::ReadAll;
using testing::TempDir;

const char* const kNames[] = {"results.dat", "results.txt", "bunker.rst"};

std::string Old(const std::string& name) { return "old " + name + "\r\n12.000000 (1.0 Mpts)\r\n"; }
std::string New(const std::string& name) { return "new " + name + "\r\n13.000000 (2.0 Mpts)\r\n"; }

// The three files with their old bytes.
void LayOld(const TempDir& dir)
{
    for (const char* name : kNames)
        dir.Write(name, Old(name));
}

std::vector<SaveItem> NewItems(const TempDir& dir)
{
    std::vector<SaveItem> items;
    for (const char* name : kNames) {
        const std::string bytes = New(name);
        items.push_back({dir.Path(name), [bytes](ByteSink& s) { s.Write(bytes.data(), bytes.size()); }});
    }
    return items;
}

// How a file is held: open by another program without delete sharing, or
// marked read-only.
enum class Hold { OpenWithoutDeleteSharing, ReadOnly };

// Holds the file at path as hold says while it lives.
class Holder {
public:
    Holder(const std::string& path, Hold hold) : path_(path), hold_(hold)
    {
#if defined(_WIN32)
        const std::wstring wide = platform::PathOf(path).wstring();
        if (hold == Hold::OpenWithoutDeleteSharing)
            handle_ = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        else
            held_ = ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
        held_ = held_ || handle_ != INVALID_HANDLE_VALUE;
#else
        if (hold == Hold::OpenWithoutDeleteSharing)
            fd_ = ::open(path.c_str(), O_RDWR);
        else
            held_ = ::chmod(path.c_str(), 0444) == 0;
        held_ = held_ || fd_ >= 0;
#endif
    }
    ~Holder() { Release(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool Held() const { return held_; }
    void Release()
    {
#if defined(_WIN32)
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        if (hold_ == Hold::ReadOnly)
            ::SetFileAttributesW(platform::PathOf(path_).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
#else
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (hold_ == Hold::ReadOnly)
            ::chmod(path_.c_str(), 0644);
#endif
    }

private:
    std::string path_;
    Hold hold_;
    bool held_ = false;
#if defined(_WIN32)
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

struct Case {
    const char* name;
    const char* held; // the file held
    Hold hold;
    const char* why; // what the refusal says of it, after "Datei '<path>' "
};

const char* const kHeldOpen = "wird von einem anderen Programm offen gehalten (etwa dem Client oder einem Editor); "
                              "bitte jenes Programm schließen und noch einmal sichern.";
const char* const kReadOnly = "ist schreibgeschützt und kann nicht ersetzt werden; bitte den Schreibschutz aufheben "
                              "und noch einmal sichern.";

const Case kCases[] = {
    {"results.txt held open by an editor", "results.txt", Hold::OpenWithoutDeleteSharing, kHeldOpen},
    {"the last file, bunker.rst, held open", "bunker.rst", Hold::OpenWithoutDeleteSharing, kHeldOpen},
    {"results.dat read-only", "results.dat", Hold::ReadOnly, kReadOnly},
    {"the last file, bunker.rst, read-only", "bunker.rst", Hold::ReadOnly, kReadOnly},
};

#if defined(_WIN32)
std::map<std::string, std::string> Files(const TempDir& dir)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.Root()))
        out[e.path().filename().string()] = ReadAll(e.path().string());
    return out;
}

TEST(HeldFiles, ASaveRefusesAsAWholeWhileAFileIsHeldAndGoesAheadOnceItIsFree)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LayOld(dir);
        const auto before = Files(dir);
        Holder holder(dir.Path(c.held), c.hold);
        ASSERT_TRUE(holder.Held());
        try {
            SaveAsWhole(NewItems(dir), nullptr);
            ADD_FAILURE() << "the save went ahead";
        } catch (const IoError& e) {
            EXPECT_EQ(std::string(e.what()), "Datei '" + dir.Path(c.held) + "' " + c.why +
                                                 "\r\nEs wurde nichts gesichert, alle Dateien sind unverändert.");
        }
        holder.Release();
        // Every file as it was, and nothing beside them: no temporary, no
        // record of the save.
        EXPECT_EQ(Files(dir), before);

        SaveAsWhole(NewItems(dir), nullptr);
        for (const char* name : kNames)
            EXPECT_EQ(ReadAll(dir.Path(name)), New(name)) << name;
    }
}

// A file that another program reads while sharing deletion (as Kalvimo's
// own reader and many viewers do) does not stop the save.
TEST(HeldFiles, AFileOpenWithDeleteSharingIsReplaced)
{
    TempDir dir;
    LayOld(dir);
    const HANDLE reader =
        ::CreateFileW(platform::PathOf(dir.Path("results.txt")).wstring().c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    SaveAsWhole(NewItems(dir), nullptr);
    ::CloseHandle(reader);
    for (const char* name : kNames)
        EXPECT_EQ(ReadAll(dir.Path(name)), New(name)) << name;
}

// Whether this folder's file system replaces a file that is open in one
// step (POSIX renames, Windows 10 on NTFS); FAT, network shares and Wine
// cannot.
bool ReplacesOpenFiles(const TempDir& dir)
{
    dir.Write("probe.from", "x");
    dir.Write("probe.to", "y");
    const std::wstring to = L"\\??\\" + std::filesystem::absolute(platform::PathOf(dir.Path("probe.to"))).wstring();
    const HANDLE held =
        ::CreateFileW(platform::PathOf(dir.Path("probe.to")).wstring().c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE h =
        ::CreateFileW(platform::PathOf(dir.Path("probe.from")).wstring().c_str(), DELETE | SYNCHRONIZE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    struct Info {
        DWORD flags;
        HANDLE root;
        DWORD length;
        WCHAR name[1];
    };
    std::vector<unsigned char> buffer(sizeof(Info) + to.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<Info*>(buffer.data());
    info->flags = 0x1 | 0x2; // replace, POSIX semantics
    info->root = nullptr;
    info->length = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::copy(to.begin(), to.end(), info->name);
    const bool replaced = ::SetFileInformationByHandle(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(22), info,
                                                       static_cast<DWORD>(buffer.size())) != 0;
    ::CloseHandle(h);
    ::CloseHandle(held);
    std::filesystem::remove(platform::PathOf(dir.Path("probe.from")));
    std::filesystem::remove(platform::PathOf(dir.Path("probe.to")));
    return replaced;
}

// Where open files cannot be replaced, a reader (another kalvimo-cli stats,
// a viewer) that holds the old file for a moment is waited for: moving the
// old file aside instead would leave a moment without the file, in which a
// reader finds it missing and the client starts a new one. Kalvimo's own mark
// on the old file's second name must not stand in the way either.
TEST(HeldFiles, WhereOpenFilesCannotBeReplacedAReaderIsWaitedForAndTheNameNeverGoesMissing)
{
    TempDir dir;
    if (ReplacesOpenFiles(dir))
        GTEST_SKIP() << "this file system replaces open files in one step: there is nothing to wait for";
    LayOld(dir);
    std::atomic<bool> opened{false}, released{false};
    std::thread reader([&] {
        const HANDLE h =
            ::CreateFileW(platform::PathOf(dir.Path("results.txt")).wstring().c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
        opened = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        released = true;
        ::CloseHandle(h);
    });
    while (!opened)
        std::this_thread::yield();
    SaveAsWhole(NewItems(dir), nullptr);
    const bool waited = released;
    reader.join();
    EXPECT_TRUE(waited) << "results.txt was moved aside while a reader held it";
    for (const char* name : kNames)
        EXPECT_EQ(ReadAll(dir.Path(name)), New(name)) << name;
    EXPECT_EQ(Files(dir).size(), std::size(kNames)) << "something was left beside the files";
}

// Kalvimo keeps a handle on the old file's second name while a save is put in
// place; where open files cannot be replaced, that handle would stand in the
// way of the rename itself. At the moment each file is replaced, nothing
// holds it open: a handle that shares nothing can be had.
TEST(HeldFiles, NothingHoldsTheOldFileAtTheMomentItIsReplaced)
{
    TempDir dir;
    LayOld(dir);
    std::vector<std::string> held, replaced;
    SetFaultHook([&](const FaultPoint& point) {
        if (point.step != WriteStep::Rename || !std::filesystem::exists(platform::PathOf(point.path)))
            return 0;
        const std::string name = platform::PathOf(point.path).filename().string();
        if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames))
            return 0;
        replaced.push_back(name);
        const HANDLE h = ::CreateFileW(platform::PathOf(point.path).wstring().c_str(), GENERIC_READ, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            held.push_back(name);
        else
            ::CloseHandle(h);
        return 0;
    });
    SaveAsWhole(NewItems(dir), nullptr);
    SetFaultHook({});
    EXPECT_EQ(replaced.size(), std::size(kNames));
    EXPECT_EQ(held, std::vector<std::string>{});
    for (const char* name : kNames)
        EXPECT_EQ(ReadAll(dir.Path(name)), New(name)) << name;
}
#else
// POSIX replaces a file whatever holds it open and whatever its mode: the
// save goes ahead, and a program that holds the old file keeps reading it.
TEST(HeldFiles, AFileHeldOpenOrReadOnlyIsReplacedOnPosix)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LayOld(dir);
        Holder holder(dir.Path(c.held), c.hold);
        ASSERT_TRUE(holder.Held());
        SaveAsWhole(NewItems(dir), nullptr);
        for (const char* name : kNames)
            EXPECT_EQ(ReadAll(dir.Path(name)), New(name)) << name;
    }
}
#endif

} // namespace
} // namespace kalvimo
