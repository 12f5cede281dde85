// "Daten sichern" (SaveTables) and "Top1k sichern" (PrepareTop1k).
#include <filesystem>

#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "core/commands/save_tables.h"
#include "core/commands/write_top1k.h"
#include "core/platform/platform.h"
#include "core/storage/safe_write.h"
#include "core/storage/save_set.h"
#include "toolkit/colors.h"
#include "toolkit/safe_file.h"

using namespace kalvimo;

namespace {

const char* const kMismatchMessage = "Hier stimmt was nicht, bitte Daten neu einlesen!";

using platform::LockOutcome;

void KeepWindowsAlive() { tk::Application::ProcessMessagesNow(); }

} // namespace

bool TForm1::GridShowsTheTables()
{
    for (int index = RowDat; index <= RowBunker; ++index) {
        const Row row = RowAt(index);
        if (WholeText(row.data.Figures.Count) != row.countLabel->Caption())
            return false;
    }
    return true;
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

        SaveInputs inputs{run_.Settings.SourceDir,
                          run_.Settings.DestDir,
                          tk::S(FolderInEffect(run_.Settings.DestDir)),
                          {},
                          {},
                          {},
                          {}};
        for (int index = RowDat; index <= RowBunker; ++index)
            inputs.ticked[static_cast<size_t>(index)] = RowAt(index).box->Checked();
        inputs.whileWaiting = KeepWindowsAlive;
        inputs.ask = [this](const std::string& question) {
            return tk::Application::Boxes().Ask(this, tk::Q(question), tk::Application::Title());
        };
        inputs.onWriting = [this](TableId id) {
            Label16->SetCaption(RowAt(static_cast<int>(id)).file);
            repaint();
        };
        WindowHost host;
        const SaveOutcome outcome = SaveTables(*store_, inputs, run_, &host);
        if (outcome.refusal)
            ShowNotice(*outcome.refusal);
        for (int index = RowDat; index <= RowBunker; ++index)
            ShowUnsaved(index);
        ClearStatus();
        QStringList done;
        for (const std::string& d : outcome.done)
            done << tk::Q(d);
        ShowDone(done);
        tk::Application::ProcessMessagesNow();
    });
}

void TForm1::MarkTxtAndBunkerLinked() { run_.SaveLinks.Link(RowTxt, RowBunker); }

void TForm1::RecoverInterruptedSaves()
{
    std::vector<std::string> folders{run_.Settings.DestDir};
    std::error_code ec;
    const auto here = std::filesystem::weakly_canonical(platform::PathOf("."), ec);
    if (std::filesystem::weakly_canonical(platform::PathOf(run_.Settings.DestDir.empty() ? "." : run_.Settings.DestDir),
                                          ec) != here)
        folders.push_back(std::string());
    for (const std::string& folder : folders) {
        DestinationLock lock(folder);
        LockOutcome locked = lock.Take(0, KeepWindowsAlive);
        if (locked == LockOutcome::Held) {
            // The other Kalvimo's temporaries stay; only a record is worth the wait.
            const auto record = platform::PathOf(folder.empty() ? "." : folder) / kSaveRecordName;
            if (!platform::NameExists(platform::Utf8Of(record)))
                continue;
            locked = lock.Take(kDestinationLockWaitMilliseconds, KeepWindowsAlive);
        }
        if (locked == LockOutcome::Held) {
            tk::Application::Boxes().MessageBox(
                this,
                tk::Q(BusyFolderText(tk::S(FolderInEffect(folder)))) +
                    QStringLiteral(". Eine dort unterbrochene Sicherung wird beim nächsten \"Daten sichern\" zu "
                                   "Ende geführt."),
                QStringLiteral("Fehler"), tk::MsgIcon::Error);
            continue;
        }
        if (locked == LockOutcome::NoLock)
            tk::Application::Boxes().ShowMessage(tk::Q(NoDestinationLockText(tk::S(FolderInEffect(folder)))));
        const std::string message = RecoverInterruptedSave(folder);
        if (!message.empty())
            tk::Application::Boxes().ShowMessage(tk::Q(message));
    }
}

void TForm1::Button7Click()
{
    if (const std::optional<Notice> refusal = CheckTop1k(*store_))
        return ShowNotice(*refusal);
    RunCommand([&] {
        CommandGuard guard(*this);
        Label23->SetCaption(QStringLiteral("Saving"));
        Label23->SetFontColor(tk::kRed);
        WindowHost host(Gauge1);
        const Top1kOutcome outcome =
            PrepareTop1k(*store_, "top1k.dat", Top1kRanking::WholeTable, &host, [this] { Gauge1->ShowAtZero(); });
        if (outcome.ranked) {
            Gauge1->hide();
            ShowState(RowDat);
            Label12->SetCaption(WholeText(store_->DupCount));
            if (store_->DupCount > 0)
                guard.Enable(CmdButton2);
        }
        Label16->SetCaption(QStringLiteral("top1k.dat"));
        repaint();
        WriteFileSafely(outcome.file.path, outcome.file.produce);
        ClearStatus();
        ShowDone({tk::Q(outcome.done)});
        tk::Application::ProcessMessagesNow();
    });
}
