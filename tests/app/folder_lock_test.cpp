// The window and the folder lock: the working folder's lock keeps out a
// second copy (and says so when no lock can be had at all); a save, and the
// start's look for an interrupted save, in a destination folder of its own
// hold that folder's lock, waiting a few seconds for another Kalvimo there
// (window or kalvimo-cli) with the windows going on, and then refuse.
#include <QDir>
#include <QTimer>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "core/platform/platform.h"
#include "core/settings/settings_file.h"
#include "core/storage/fault_points.h"
#include "core/storage/save_set.h"
#include "killed_save.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;
using kalvimo::platform::LockOutcome;
using Clock = std::chrono::steady_clock;

const std::vector<wt::Result> kTxt = {{"t1", wt::Score(12.5, 11)}, {"t2", wt::Score(11.5, 32)}};
const std::vector<wt::Result> kBunker = {{"b1", wt::Score(9.5, 5)}, {"b2", wt::Score(13.5, 45)}};

// Every file of a folder, names and bytes; the lock file a save leaves
// there (empty) is left out.
std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != "kalvimo.lock")
            files[e.path().filename().string()] = wt::ReadBytes(e.path().string());
    return files;
}

// The lock of a folder as another Kalvimo holds it: a second open lock file
// of this process is kept out like any other process.
class OtherKalvimo {
public:
    explicit OtherKalvimo(const std::string& folder) : outcome_(kalvimo::platform::LockFolder(folder, handle_)) {}
    ~OtherKalvimo() { Release(); }
    OtherKalvimo(const OtherKalvimo&) = delete;
    OtherKalvimo& operator=(const OtherKalvimo&) = delete;
    LockOutcome Outcome() const { return outcome_; }
    void Release()
    {
        kalvimo::platform::UnlockFile(handle_);
        handle_ = -1;
    }

private:
    int handle_ = -1;
    LockOutcome outcome_;
};

class FolderLockTest : public WindowTest {
protected:
    // results.txt and bunker.rst read and ranked (both rows red), to be
    // saved to out/, which holds older files.
    void ReadRankAndAimAtOut()
    {
        std::filesystem::create_directory(Path("out"));
        wt::WriteBytes(Path("out/results.txt"), "old txt\r\n");
        wt::WriteBytes(Path("out/bunker.rst"), "old bunker\r\n");
        WriteResults("results.txt", kTxt);
        WriteResults("bunker.rst", kBunker);
        Read();
        Press(ControlsOf(Form1).Button5);
        Form1->Run().Settings.DestDir = "out/";
        boxes.Clear();
    }
};

// Held by another Kalvimo all along: the save waits about five seconds and
// refuses with every file as it was. Released while it waits (the windows
// go on meanwhile, so a timer can release it): the save goes ahead.
TEST_F(FolderLockTest, ASaveIntoADestinationAnotherKalvimoHoldsWaitsAFewSecondsThenRefuses)
{
    ReadRankAndAimAtOut();
    const auto before = FilesIn(Path("out"));
    {
        OtherKalvimo other(Path("out"));
        ASSERT_EQ(other.Outcome(), LockOutcome::Taken);
        const auto start = Clock::now();
        Press(ControlsOf(Form1).Button8);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4500));
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(9000));
        ASSERT_TRUE(wt::OneErrorBox(boxes));
        EXPECT_EQ(wt::Text(boxes.entries[0].text),
                  "Es arbeitet gerade ein anderes Kalvimo (Fenster oder kalvimo-cli) im Ordner out/; bitte gleich "
                  "noch einmal sichern.\r\nEs wurde nichts gesichert, alle Dateien sind unverändert.");
        EXPECT_EQ(FilesIn(Path("out")), before);
        EXPECT_FALSE(ControlsOf(Form1).CheckBox2->CaptionIsWindowText());
        EXPECT_FALSE(ControlsOf(Form1).CheckBox3->CaptionIsWindowText());
    }

    boxes.Clear();
    OtherKalvimo other(Path("out"));
    ASSERT_EQ(other.Outcome(), LockOutcome::Taken);
    QTimer::singleShot(1000, [&] { other.Release(); });
    const auto start = Clock::now();
    Press(ControlsOf(Form1).Button8);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("out/bunker.rst")),
              wt::TableBytes(Store().Bunker.Table, Store().Bunker.Figures.Count));
    EXPECT_TRUE(ControlsOf(Form1).CheckBox3->CaptionIsWindowText());
}

// The working folder's lock is the program's own from its start: a save
// there takes no second one and does not wait for itself.
TEST_F(FolderLockTest, ASaveIntoTheWorkingFolderDoesNotWaitForTheProgramsOwnLock)
{
    WriteResults("results.txt", kTxt);
    WriteResults("bunker.rst", kBunker);
    Read();
    Press(ControlsOf(Form1).Button5);
    boxes.Clear();
    int own = -1;
    ASSERT_EQ(kalvimo::platform::LockFolder(Dir().toStdString(), own), LockOutcome::Taken);
    const auto start = Clock::now();
    Press(ControlsOf(Form1).Button8);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("bunker.rst")), wt::TableBytes(Store().Bunker.Table, Store().Bunker.Figures.Count));
    kalvimo::platform::UnlockFile(own);
}

// A save into out/ killed once its record is in place; out/ then holds the
// record and the complete temporary.
void LeaveAnInterruptedSaveInOut(const std::string& out)
{
    const std::string bytes = wt::Bytes(kTxt);
    ASSERT_TRUE(killed::SaveKilledBeforePuttingInPlace(
        {{out + "/results.txt", [&](kalvimo::ByteSink& s) { s.Write(bytes.data(), bytes.size()); }}}, "results.txt"));
    ASSERT_TRUE(wt::Exists(out + "/" + kalvimo::kSaveRecordName));
}

// At the start, an interrupted save in a destination folder where another
// Kalvimo works is left alone after a few seconds, with a box that says so;
// the next start without the other one finishes it. Without a record there
// the start neither waits nor says anything.
TEST_F(FolderLockTest, TheStartLeavesAnInterruptedSaveAloneWhileAnotherKalvimoWorksThere)
{
    std::filesystem::create_directory(Path("out"));
    kalvimo::SettingsFileFields fields;
    fields.PosX = "187";
    fields.PosY = "96";
    fields.PanelColor = "12615935";
    fields.BackgroundColor = "13285322";
    fields.DestDir = "out/";
    wt::WriteBytes(Path("mervo.rc"), kalvimo::BuildSettingsFile(fields));
    wt::WriteResults(Path("out/results.txt"), kBunker);
    LeaveAnInterruptedSaveInOut(Path("out"));
    const auto before = FilesIn(Path("out"));
    {
        OtherKalvimo other(Path("out"));
        ASSERT_EQ(other.Outcome(), LockOutcome::Taken);
        const auto start = Clock::now();
        Restart();
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4500));
        ASSERT_TRUE(wt::OneErrorBox(boxes));
        EXPECT_EQ(wt::Text(boxes.entries[0].text),
                  "Es arbeitet gerade ein anderes Kalvimo (Fenster oder kalvimo-cli) im Ordner out/. Eine dort "
                  "unterbrochene Sicherung wird beim nächsten \"Daten sichern\" zu Ende geführt.");
        EXPECT_EQ(FilesIn(Path("out")), before);
    }

    Restart();
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
    EXPECT_NE(wt::Text(boxes.entries[0].text).find("wurde unterbrochen und ist jetzt zu Ende geführt"),
              std::string::npos)
        << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("out/results.txt")), wt::Bytes(kTxt));
    EXPECT_FALSE(wt::Exists(Path("out/") + kalvimo::kSaveRecordName));

    // Held, with a temporary of the other one's save there and no record.
    wt::WriteBytes(Path("out/.results.txt.kalvimo-Xy12Za"), "being written");
    const auto withTemporary = FilesIn(Path("out"));
    OtherKalvimo other(Path("out"));
    ASSERT_EQ(other.Outcome(), LockOutcome::Taken);
    const auto start = Clock::now();
    Restart();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(FilesIn(Path("out")), withTemporary);
}

// A second copy in the working folder finds its lock held, says so and is
// to end; once the lock is free it takes it and keeps others out. A lock
// that another Kalvimo gives up within a few seconds (a kalvimo-cli run)
// only makes the start wait.
TEST_F(FolderLockTest, TheWorkingFolderLockKeepsOutASecondCopy)
{
    const std::string here = Dir().toStdString();
    int mine = -1;
#if defined(_WIN32)
    {
        // The brief holder is a thread with a lock file of its own: Windows
        // keeps a second handle out as it keeps out another process.
        std::atomic<char> taken{0};
        std::thread briefly([&] {
            int handle = -1;
            taken = kalvimo::platform::LockFolder(here, handle) == LockOutcome::Taken ? 'y' : 'n';
            std::this_thread::sleep_for(std::chrono::seconds(1));
            kalvimo::platform::UnlockFile(handle);
        });
        while (taken == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(taken, 'y');
        const auto start = Clock::now();
        EXPECT_TRUE(LockWorkingFolder(mine));
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        kalvimo::platform::UnlockFile(mine);
        briefly.join();
    }
#else
    {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t briefly = fork();
        if (briefly == 0) {
            int handle = -1;
            const char taken = kalvimo::platform::LockFolder(here, handle) == LockOutcome::Taken ? 'y' : 'n';
            (void)!write(ready[1], &taken, 1);
            usleep(1000000);
            _exit(0);
        }
        char taken = 0;
        ASSERT_EQ(read(ready[0], &taken, 1), 1);
        close(ready[0]);
        close(ready[1]);
        ASSERT_EQ(taken, 'y');
        const auto start = Clock::now();
        EXPECT_TRUE(LockWorkingFolder(mine));
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        kalvimo::platform::UnlockFile(mine);
        waitpid(briefly, nullptr, 0);
    }
#endif
    {
        OtherKalvimo first(here);
        ASSERT_EQ(first.Outcome(), LockOutcome::Taken);
        EXPECT_FALSE(LockWorkingFolder(mine));
        ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
        EXPECT_EQ(wt::Text(boxes.entries[0].text),
                  "Kalvimo läuft schon im Ordner " + QDir::toNativeSeparators(QDir::currentPath()).toStdString() +
                      ".\r\nZwei Fenster würden dort gegenseitig ihre Dateien überschreiben; dieses wird beendet.");
    }
    boxes.Clear();
    EXPECT_TRUE(LockWorkingFolder(mine));
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(OtherKalvimo(here).Outcome(), LockOutcome::Held);
    kalvimo::platform::UnlockFile(mine);
    EXPECT_EQ(OtherKalvimo(here).Outcome(), LockOutcome::Taken);
}

// Where neither the working folder nor the user's runtime folder can hold
// a lock, the program says so and runs. Shown as another user (a child of
// root gives up its rights) in a folder of root's, whose /tmp/kalvimo-<uid>
// is a link and so not used.
#if defined(_WIN32)
TEST_F(FolderLockTest, AWorkingFolderWithoutAnyLockIsNamedInAMessageAndTheProgramGoesOn)
{
    GTEST_SKIP() << "becomes another user with setuid() in a child process made with fork()";
}
#else
TEST_F(FolderLockTest, AWorkingFolderWithoutAnyLockIsNamedInAMessageAndTheProgramGoesOn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    // A range of its own for each test program: tests that run side by side
    // never share a /tmp/kalvimo-<uid>.
    const uid_t uid = static_cast<uid_t>(64000 + getpid() % 3000);
    const std::string own = "/tmp/kalvimo-" + std::to_string(uid);
    std::filesystem::remove_all(own);
    std::filesystem::create_directory(Path("linked"));
    std::filesystem::create_directory_symlink(Path("linked"), own);
    char pattern[] = "/tmp/kalvimo-root-folder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);

    const pid_t child = fork();
    if (child == 0) {
        unsetenv("XDG_RUNTIME_DIR");
        if (setgid(uid) != 0 || setuid(uid) != 0 || !QDir::setCurrent(QString::fromStdString(folder)))
            _exit(10);
        int handle = -1;
        if (!LockWorkingFolder(handle))
            _exit(11);
        if (boxes.entries.size() != 1 || boxes.entries[0].kind != Kind::Message)
            _exit(12);
        const std::string expected =
            "Kalvimo kann im Ordner " + folder +
            " keine Sperre anlegen, weder dort noch im Laufzeitordner des Benutzers.\r\nEin zweites Kalvimo oder "
            "kalvimo-cli in diesem Ordner wird daher nicht erkannt; dieses Kalvimo läuft trotzdem weiter.";
        _exit(wt::Text(boxes.entries[0].text) == expected ? 0 : 13);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(wt::Listing(folder), "");
    EXPECT_EQ(wt::Listing(Path("linked")), "") << "nothing made through the link";
    std::filesystem::remove(own);
    std::filesystem::remove_all(folder);
}

#endif

} // namespace
