// "Daten sichern" and "Top1k sichern".
#include <filesystem>

#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "core/platform/platform.h"
#include "core/ranking/duplicates.h"
#include "core/results/top1k.h"
#include "core/results/writer.h"
#include "core/storage/save_set.h"
#include "core/storage/table_files.h"
#include "toolkit/colors.h"
#include "toolkit/safe_file.h"

using namespace kalvimo;

namespace {

const char* const kMismatchMessage = "Hier stimmt was nicht, bitte Daten neu einlesen!";

using platform::LockOutcome;

// How long a save (or the start's look for an interrupted save) waits for
// another Kalvimo in its destination folder.
constexpr int kDestinationLockWaitMilliseconds = 5000;

// The lock of a destination folder for one save, or for the start's look
// for an interrupted save there. The working folder's lock is the program's
// own from its start, so a destination that is the working folder needs no
// second one; nor does a folder that does not exist, which holds nothing.
class DestinationLock {
public:
    explicit DestinationLock(const std::string& folder) : folder_(folder.empty() ? "." : folder)
    {
        const platform::FileStatus here = platform::StatusOf("."), there = platform::StatusOf(folder_);
        needed_ = there.directory && (there.device != here.device || there.inode != here.inode);
    }
    ~DestinationLock() { platform::UnlockFile(handle_); }
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    // Takes the lock, trying for up to milliseconds while another Kalvimo
    // holds it; the windows go on meanwhile. Taken when none is needed.
    LockOutcome Take(int milliseconds)
    {
        if (!needed_ || handle_ >= 0)
            return LockOutcome::Taken;
        return platform::LockFolderWithin(folder_, milliseconds, handle_,
                                          [] { tk::Application::ProcessMessagesNow(); });
    }

private:
    std::string folder_;
    bool needed_ = false;
    int handle_ = -1;
};

QString BusyFolderText(const QString& folder)
{
    return QStringLiteral("Es arbeitet gerade ein anderes Kalvimo (Fenster oder kalvimo-cli) im Ordner %1").arg(folder);
}

QString NoDestinationLockText(const QString& folder)
{
    return QStringLiteral("Kalvimo kann im Ordner %1 keine Sperre anlegen, weder dort noch im Laufzeitordner des "
                          "Benutzers; ein anderes Kalvimo dort wird beim Sichern nicht erkannt.")
        .arg(folder);
}

} // namespace

bool TForm1::GridShowsTheTables()
{
    for (int index = RowDat; index <= RowBunker; ++index) {
        const Row row = RowAt(index);
        if (WholeText(*row.count) != row.countLabel->Caption())
            return false;
    }
    return true;
}

std::vector<SaveRow> TForm1::SaveRows()
{
    std::vector<SaveRow> rows;
    for (int index = RowDat; index <= RowBunker; ++index) {
        const Row row = RowAt(index);
        rows.push_back({tk::S(row.file), row.box->Checked(), *row.count, ReadThisRun[static_cast<size_t>(index)]});
    }
    return rows;
}

std::vector<SaveItem> TForm1::SaveItems(const SavePlan& plan, const std::vector<SaveRow>& rows, Host& host,
                                        QStringList& done)
{
    std::vector<SaveItem> items;
    for (int index = RowDat; index <= RowBunker; ++index) {
        const SaveAction action = plan.actions[static_cast<size_t>(index)];
        if (action == SaveAction::Leave)
            continue;
        const Row row = RowAt(index);
        const std::string path = Settings.DestDir + rows[static_cast<size_t>(index)].file;
        if (action == SaveAction::Delete) {
            items.push_back({path, {}});
            done << QStringLiteral("%1 gelöscht").arg(row.file);
            continue;
        }
        items.push_back({path, [this, row, &host](ByteSink& sink) {
                             Label16->SetCaption(row.file);
                             repaint();
                             WriteResults(*row.table, *row.count, sink, &host);
                         }});
        done << WrittenText(row.file, *row.count);
    }
    return items;
}

bool TForm1::MayReplaceUnreadFiles(const SavePlan& plan, const std::vector<SaveRow>& rows, Host& host)
{
    std::vector<FileOfTable> replaced;
    std::vector<HeldTable> held;
    for (int index = RowDat; index <= RowBunker; ++index) {
        const size_t at = static_cast<size_t>(index);
        if (plan.actions[at] == SaveAction::Leave)
            continue;
        replaced.push_back({Settings.DestDir + rows[at].file, &FilesOfTable[at]});
        if (plan.actions[at] == SaveAction::Write)
            held.push_back({RowAt(index).table, *RowAt(index).count});
    }
    const SaveInto into =
        SameFolder(Settings.SourceDir, Settings.DestDir) ? SaveInto::SourceFolder : SaveInto::OtherFolder;
    const ReplaceCheck check = CheckReplacedFiles(replaced, held, into, &host);
    if (check.verdict == ReplaceVerdict::Refuse) {
        tk::Application::Boxes().MessageBox(this, tk::Q(check.message), QStringLiteral("Fehler"), tk::MsgIcon::Error);
        return false;
    }
    return check.verdict == ReplaceVerdict::Go ||
           tk::Application::Boxes().Ask(this, tk::Q(check.message), tk::Application::Title());
}

void TForm1::Button8Click()
{
    RunCommand([this] {
        CommandGuard guard(*this);
        if (!GridShowsTheTables()) {
            tk::Application::Boxes().MessageBox(this, tk::Q(kMismatchMessage), QStringLiteral("Fehler"),
                                                tk::MsgIcon::Error);
            guard.LeaveOnly(CmdButton1); // until a read restores the others
            return;
        }
        Label23->SetCaption(QStringLiteral("Saving"));
        Label23->SetFontColor(tk::kRed);

        // The boxes are looked at once: the files of one save go to disk as a whole.
        const std::vector<SaveRow> rows = SaveRows();
        const SavePlan plan = PlanSave(rows, SaveLinks);
        WindowHost host;
        QStringList done;
        const std::vector<SaveItem> items = SaveItems(plan, rows, host, done);
        const auto refuse = [this](const std::string& why) {
            tk::Application::Boxes().MessageBox(this, tk::Q(why), QStringLiteral("Fehler"), tk::MsgIcon::Error);
            ClearStatus();
        };
        if (!plan.refusal.empty())
            return refuse(plan.refusal);
        DestinationLock lock(Settings.DestDir);
        const LockOutcome locked = lock.Take(kDestinationLockWaitMilliseconds);
        if (locked == LockOutcome::Held)
            return refuse(tk::S(BusyFolderText(FolderInEffect(Settings.DestDir)) +
                                QStringLiteral("; bitte gleich noch einmal sichern.\r\nEs wurde nichts gesichert, "
                                               "alle Dateien sind unverändert.")));
        if (locked == LockOutcome::NoLock)
            tk::Application::Boxes().ShowMessage(NoDestinationLockText(FolderInEffect(Settings.DestDir)));
        if (!MayReplaceUnreadFiles(plan, rows, host))
            return ClearStatus();
        try {
            SaveAsWhole(items, &host, &Seen);
        } catch (const ChangedOnDiskError& changed) {
            return refuse(changed.what());
        }
        SaveLinks.SavedTogether(rows);
        for (int index = RowDat; index <= RowBunker; ++index) {
            const size_t at = static_cast<size_t>(index);
            if (plan.actions[at] == SaveAction::Write)
                FilesOfTable[at].Add(Settings.DestDir + rows[at].file);
            if (rows[at].ticked)
                RowAt(index).box->SetCaptionWindowText();
        }
        ClearStatus();
        ShowDone(done);
        tk::Application::ProcessMessagesNow();
    });
}

void TForm1::MarkTxtAndBunkerLinked() { SaveLinks.Link(RowTxt, RowBunker); }

void TForm1::NoteBeforeRead(int row, const std::string& path)
{
    Seen.RememberBeforeRead(path);
    if (tk::FileExists(tk::Q(path)))
        SaveLinks.ReadAgain(static_cast<size_t>(row));
}

void TForm1::RecoverInterruptedSaves()
{
    std::vector<std::string> folders{Settings.DestDir};
    std::error_code ec;
    const auto here = std::filesystem::weakly_canonical(platform::PathOf("."), ec);
    if (std::filesystem::weakly_canonical(platform::PathOf(Settings.DestDir.empty() ? "." : Settings.DestDir), ec) !=
        here)
        folders.push_back(std::string());
    for (const std::string& folder : folders) {
        DestinationLock lock(folder);
        LockOutcome locked = lock.Take(0);
        if (locked == LockOutcome::Held) {
            // The other Kalvimo's temporaries stay; only a record is worth the wait.
            const auto record = platform::PathOf(folder.empty() ? "." : folder) / kSaveRecordName;
            if (!platform::NameExists(platform::Utf8Of(record)))
                continue;
            locked = lock.Take(kDestinationLockWaitMilliseconds);
        }
        if (locked == LockOutcome::Held) {
            tk::Application::Boxes().MessageBox(
                this,
                BusyFolderText(FolderInEffect(folder)) +
                    QStringLiteral(". Eine dort unterbrochene Sicherung wird beim nächsten \"Daten sichern\" zu "
                                   "Ende geführt."),
                QStringLiteral("Fehler"), tk::MsgIcon::Error);
            continue;
        }
        if (locked == LockOutcome::NoLock)
            tk::Application::Boxes().ShowMessage(NoDestinationLockText(FolderInEffect(folder)));
        const std::string message = RecoverInterruptedSave(folder);
        if (!message.empty())
            tk::Application::Boxes().ShowMessage(tk::Q(message));
    }
}

void TForm1::Button7Click()
{
    ResultStore& s = *store_;
    if (s.DatCount < kTop1kCount) {
        tk::Application::Boxes().ShowMessage(tk::Q(kTooFewForTop1kMessage));
        return;
    }
    RunCommand([&] {
        CommandGuard guard(*this);
        Label23->SetCaption(QStringLiteral("Saving"));
        Label23->SetFontColor(tk::kRed);
        if (Label2->isHidden()) {
            Gauge1->ShowAtZero();
            RankTable(s.DatTable, s.DatCount, SortKey::Percent, 1);
            FindDuplicates(s, DupKey::Percent);
            Gauge1->hide();
            Label2->show();
            Label3->hide();
            Label12->SetCaption(WholeText(s.DupCount));
            CheckBox1->SetCaptionColor(tk::kRed);
            if (s.DupCount > 0)
                guard.Enable(CmdButton2);
        }
        Label16->SetCaption(QStringLiteral("top1k.dat"));
        repaint();
        WindowHost host;
        tk::WriteFileSafely(QStringLiteral("top1k.dat"),
                            [&](ByteSink& sink) { WriteResults(s.DatTable, kTop1kCount, sink, &host); });
        ClearStatus();
        ShowDone({WrittenText(QStringLiteral("top1k.dat"), kTop1kCount)});
        tk::Application::ProcessMessagesNow();
    });
}
