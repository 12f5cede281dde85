#pragma once
// Shared pieces of the main window tests: small result files written and
// read byte for byte, the enabled command buttons as readable text, and a
// fixture whose program is already started.
#include <QString>
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "core/storage/fault_points.h"
#include "app/Unit1.h"
#include "app_fixture.h"
#include "form_access.h"
#include "core/platform/platform.h"
#include "toolkit/dialogs.h"
#include "toolkit/text.h"

namespace wt {

struct Result {
    std::string design;
    std::string score;
};

// A score line as the client writes it: "12.345678 (4.5 Mpts)", or with one
// digit before the point below 10 ("7.500000 (0.5 Mpts)").
inline std::string Score(double percent, int tenths)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f (%d.%d Mpts)", percent, tenths / 10, tenths % 10);
    return buf;
}

// The bytes of a result file: design line and score line per result.
inline std::string Bytes(const std::vector<Result>& results, const char* end = "\r\n")
{
    std::string out;
    for (const Result& r : results)
        out += r.design + end + r.score + end;
    return out;
}

// Results from entries that carry a design line, a percentage and points in
// tenths (each test file has its own entry type); the file holds their score lines.
template <class E>
std::vector<Result> AsResults(const std::vector<E>& entries)
{
    std::vector<Result> out;
    for (const E& e : entries)
        out.push_back({e.design, Score(e.percent, e.tenths)});
    return out;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(f.good()) << path;
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good()) << path;
}

inline void WriteResults(const std::string& path, const std::vector<Result>& results)
{
    WriteBytes(path, Bytes(results));
}

inline std::string ReadBytes(const std::string& path) { return testfiles::ReadAll(path); }

// A settings file as the program writes it: the eleven keys, each followed by
// its value line and an empty line, all ending in CR LF.
inline std::string SettingsFileBytes(const std::vector<std::string>& values)
{
    static const char* const keys[] = {"Pos-X",
                                       "Pos-Y",
                                       "Style",
                                       "Panel-Color",
                                       "BackGround-Color",
                                       "Source (results)",
                                       "Destination (results)",
                                       "extern data (number of results)",
                                       "extern data (Mpts)",
                                       "Velastro (number of results)",
                                       "Velastro (Mpts)"};
    std::string out;
    for (size_t k = 0; k < 11; ++k)
        out += std::string(keys[k]) + "\r\n" + values.at(k) + "\r\n\r\n";
    return out;
}

// The lines of bytes split at CR LF; a last piece without CR LF is a line too.
inline std::vector<std::string> CrLfLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(bytes.substr(start, at - start));
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

using testfiles::Listing;

// The names in a folder without the lock file (kalvimo.lock) that a save
// into a destination folder of its own leaves there.
inline std::string ListingBesideTheLock(const std::filesystem::path& folder)
{
    std::string out;
    std::istringstream names(Listing(folder));
    for (std::string name; names >> name;)
        if (name != "kalvimo.lock")
            out += (out.empty() ? "" : " ") + name;
    return out;
}

// The separator that the options window's OK adds to a folder: "\\" on
// Windows, "/" elsewhere.
inline const std::string kSep(1, kalvimo::platform::kSeparator);

inline std::string Text(const QString& s) { return tk::S(s); }
inline std::string Text(const tk::Label* l) { return tk::S(l->Caption()); }

// The live entries of a table as a file would hold them.
inline std::string TableBytes(const kalvimo::ResultTable& table, int32_t count)
{
    std::string out;
    for (int32_t k = 1; k <= count; ++k)
        out += table[k].DesignLine + "\r\n" + table[k].ScoreLine + "\r\n";
    return out;
}

inline std::vector<std::string> Designs(const kalvimo::ResultTable& table, int32_t count)
{
    std::vector<std::string> out;
    for (int32_t k = 1; k <= count; ++k)
        out.push_back(table[k].DesignLine);
    return out;
}

inline std::vector<int32_t> PointsOf(const kalvimo::ResultTable& table, int32_t count)
{
    std::vector<int32_t> out;
    for (int32_t k = 1; k <= count; ++k)
        out.push_back(table[k].Points);
    return out;
}

// The ranking as the window must leave it, done the slow way: pass i takes
// the first position of the largest key in i..n and exchanges it with i.
template <class T, class KeyOf>
void RankDescending(std::vector<T>& items, KeyOf keyOf)
{
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < items.size(); ++j)
            if (keyOf(items[j]) > keyOf(items[best]))
                best = j;
        if (best != i)
            std::swap(items[i], items[best]);
    }
}

inline const char* const kCommandNames[] = {"Button1", "Button2", "Button4", "Button5",
                                            "Button7", "Button8", "Button9", "Btn_genResults"};

// The enabled command buttons, in CommandEnabled order, as "Button1 Button4 ...".
inline std::string EnabledCommands(const TForm1& f)
{
    const auto buttons = f.CommandButtons();
    std::string out;
    for (size_t k = 0; k < buttons.size(); ++k)
        if (buttons[k]->isEnabled())
            out += (out.empty() ? "" : " ") + std::string(kCommandNames[k]);
    return out;
}

// Enables exactly the named command buttons ("Button1 Button9").
inline void SetEnabledCommands(TForm1& f, const std::string& names)
{
    const auto buttons = f.CommandButtons();
    for (size_t k = 0; k < buttons.size(); ++k) {
        const std::string name = kCommandNames[k];
        std::istringstream words(names);
        bool on = false;
        for (std::string w; words >> w;)
            on = on || w == name;
        buttons[k]->setEnabled(on);
    }
}

// Box kinds and their entries, readable in failure output.
inline std::string Describe(const tk::RecordingDialogs& boxes)
{
    std::string out;
    for (const auto& e : boxes.entries) {
        const char* kind = e.kind == tk::RecordingDialogs::Kind::Message       ? "Message"
                           : e.kind == tk::RecordingDialogs::Kind::Box         ? "Box"
                           : e.kind == tk::RecordingDialogs::Kind::ErrorReport ? "ErrorReport"
                           : e.kind == tk::RecordingDialogs::Kind::ColorPick   ? "ColorPick"
                           : e.kind == tk::RecordingDialogs::Kind::FolderPick  ? "FolderPick"
                                                                               : "SaveFilePick";
        out += std::string("[") + kind + " '" + tk::S(e.caption) + "': " + tk::S(e.text) + "]";
    }
    return out;
}

// Exactly one box was shown, and it is an error box: caption "Fehler", the
// error icon.
inline ::testing::AssertionResult OneErrorBox(const tk::RecordingDialogs& boxes)
{
    if (boxes.entries.size() != 1 || boxes.entries[0].kind != tk::RecordingDialogs::Kind::Box)
        return ::testing::AssertionFailure() << "not one box: " << Describe(boxes);
    const auto& box = boxes.entries[0];
    if (tk::S(box.caption) != "Fehler" || box.icon != tk::MsgIcon::Error)
        return ::testing::AssertionFailure() << "not an error box: " << Describe(boxes);
    return ::testing::AssertionSuccess();
}

#if !defined(_WIN32)
// While it lives, no file of the process can grow beyond the given size: a
// write past it fails (EFBIG) instead of raising SIGXFSZ. Provokes a write
// that fails part-way, which folder rights cannot do for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Active() const { return active_; }

private:
    rlimit old_{};
    void (*previous_)(int) = SIG_DFL;
    bool active_ = false;
};
#else
// Windows has no file size limit of a process: there the disk is full
// instead, from the first block written for a file whose path ends in name
// on, for as long as this lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(const std::string& name)
    {
        kalvimo::SetFaultHook([name](const kalvimo::FaultPoint& p) {
            return p.step == kalvimo::WriteStep::Write && p.path.ends_with(name) ? ENOSPC : 0;
        });
    }
    ~FileSizeLimit() { kalvimo::SetFaultHook({}); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Active() const { return true; }
};
#endif

} // namespace wt

// A started program: the three windows exist, nothing has been read.
class WindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Start();
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }

    kalvimo::ResultStore& Store() { return Form1->Store(); }

    // A fresh program in the same working folder, for one case of a table.
    void Restart()
    {
        program.reset();
        boxes.Clear();
        Start();
    }

    // Presses a button as the user does: through its click event, so that an
    // error that ends the command reaches the general error report.
    static void Press(tk::Button* b)
    {
        ASSERT_TRUE(b->isEnabled()) << tk::S(b->text()) << " is disabled";
        b->click();
    }
    void Read() { Press(ControlsOf(Form1).Button1); }

    void WriteResults(const std::string& name, const std::vector<wt::Result>& results)
    {
        wt::WriteResults(Path(name), results);
    }
};
