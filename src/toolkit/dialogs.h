#pragma once
// Message boxes and the colour chooser, behind an interface so that tests can
// answer them instead of a person.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QColorDialog;
class QFileDialog;

namespace tk {

enum class MsgIcon { None, Information, Error };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Plain message: application title as caption, no icon, one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // A box owned by a window, with caption and icon, one OK button.
    virtual void MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) = 0;
    // The general error report for an error that no handler catches.
    virtual void ShowErrorReport(const QString& message) = 0;
    // The colour chooser, opened on `current`; the colour picked, or nothing
    // when it was closed without a choice.
    virtual std::optional<int32_t> PickColor(QWidget* owner, int32_t current) = 0;
    // A question with the buttons "Ja" and "Nein"; true for "Ja". "Nein" is
    // the default button and Escape answers it.
    virtual bool Ask(QWidget* owner, const QString& text, const QString& caption) = 0;
    // The folder chooser with its caption, opened on the folder start; the
    // folder picked, or nothing when it was closed without a choice.
    virtual std::optional<QString> PickFolder(QWidget* owner, const QString& caption, const QString& start) = 0;
    // The save-file chooser with its caption, opened on start (a folder, or
    // a file name in its folder), showing the files that filter names
    // ("CSV-Dateien (*.csv)", several divided by ";;"); the path picked, or
    // nothing when it was closed without a choice. It asks before it picks
    // a file that is there.
    virtual std::optional<QString> PickSaveFile(QWidget* owner, const QString& caption, const QString& start,
                                                const QString& filter) = 0;
};

// How many error boxes (error icon or general error report) have been shown
// so far, by any Dialogs; a caller compares two counts to learn whether an
// error was shown in between.
int ErrorBoxesShown();

// The window a box stands over: the owner's window; for boxes without an
// owner the active window, else the program's first window on screen.
QWidget* BoxOwner(QWidget* owner);
// Where a box of this size stands centred over the window, kept on its screen.
QPoint CentredOver(const QWidget* window, const QSize& size);
// The colour chooser opened on `current`: Qt's own, every control reachable
// with Tab, centred over the owner's window as it is shown.
std::unique_ptr<QColorDialog> NewColorDialog(QWidget* owner, int32_t current);
// The folder chooser opened on start, or on the nearest folder above it
// that is there: Qt's own, in the program's language, showing folders only,
// centred over the owner's window as it is shown.
std::unique_ptr<QFileDialog> NewFolderDialog(QWidget* owner, const QString& caption, const QString& start);
// The save-file chooser: Qt's own, in the program's language, centred over
// the owner's window as it is shown; a name typed without its ending gets
// the first one of the filter chosen.
std::unique_ptr<QFileDialog> NewSaveFileDialog(QWidget* owner, const QString& caption, const QString& start,
                                               const QString& filter);

// Real boxes on the screen, centred over their window.
class QtDialogs : public Dialogs {
public:
    void ShowMessage(const QString& text) override;
    void MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) override;
    void ShowErrorReport(const QString& message) override;
    std::optional<int32_t> PickColor(QWidget* owner, int32_t current) override;
    bool Ask(QWidget* owner, const QString& text, const QString& caption) override;
    std::optional<QString> PickFolder(QWidget* owner, const QString& caption, const QString& start) override;
    std::optional<QString> PickSaveFile(QWidget* owner, const QString& caption, const QString& start,
                                        const QString& filter) override;
};

// Records every box and answers colour and folder requests from a queue;
// opens nothing.
class RecordingDialogs : public Dialogs {
public:
    enum class Kind { Message, Box, ErrorReport, ColorPick, FolderPick, SaveFilePick };
    struct Entry {
        Kind kind;
        QString text;
        QString caption;
        MsgIcon icon = MsgIcon::None;
        QWidget* owner = nullptr;
    };

    void ShowMessage(const QString& text) override;
    void MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon) override;
    void ShowErrorReport(const QString& message) override;
    std::optional<int32_t> PickColor(QWidget* owner, int32_t current) override;
    bool Ask(QWidget* owner, const QString& text, const QString& caption) override;
    std::optional<QString> PickFolder(QWidget* owner, const QString& caption, const QString& start) override;
    std::optional<QString> PickSaveFile(QWidget* owner, const QString& caption, const QString& start,
                                        const QString& filter) override;

    // The next questions are answered with these, in order (true: "Ja").
    // With nothing queued a question is answered "Ja", so that a step that
    // asks before it goes on still goes on as it did before it asked.
    void QueueAnswer(bool yes) { answers_.push_back(yes); }
    struct Question {
        QString text;
        QString caption;
        QWidget* owner = nullptr;
        bool answer = true;
    };
    // Every question asked, apart from the boxes in entries.
    std::vector<Question> questions;

    // The next colour requests are answered with these, in order; an empty
    // optional means the chooser was cancelled. With nothing queued, cancelled.
    void QueueColor(std::optional<int32_t> answer) { colors_.push_back(answer); }
    // The next folder requests are answered with these, in order; an empty
    // optional means the chooser was cancelled. With nothing queued, cancelled.
    void QueueFolder(const std::optional<QString>& answer)
    {
        folders_.push_back({answer.has_value(), answer.value_or(QString())});
    }
    struct FolderRequest {
        QString caption;
        QString start; // the folder the chooser opened on
        QWidget* owner = nullptr;
    };
    std::vector<FolderRequest> folderRequests;

    // The next save-file requests are answered with these, in order; an
    // empty optional means the chooser was cancelled. With nothing queued,
    // cancelled.
    void QueueSaveFile(const std::optional<QString>& answer)
    {
        saveFiles_.push_back({answer.has_value(), answer.value_or(QString())});
    }
    struct SaveFileRequest {
        QString caption;
        QString start;
        QString filter;
        QWidget* owner = nullptr;
    };
    std::vector<SaveFileRequest> saveFileRequests;

    // Runs while a box is "open", as a person would act while it waits.
    void OnNextBox(std::function<void()> action) { actions_.push_back(std::move(action)); }

    std::vector<Entry> entries;
    std::vector<int32_t> colorRequests; // the colour each chooser opened on
    void Clear()
    {
        entries.clear();
        colorRequests.clear();
        folderRequests.clear();
        saveFileRequests.clear();
        questions.clear();
    }

private:
    void RunAction();
    std::deque<std::optional<int32_t>> colors_;
    struct QueuedFolder {
        bool picked;
        QString folder;
    };
    std::deque<QueuedFolder> folders_;
    std::deque<QueuedFolder> saveFiles_;
    std::deque<std::function<void()>> actions_;
    std::deque<bool> answers_;
};

} // namespace tk
