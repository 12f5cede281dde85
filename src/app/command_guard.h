#pragma once
// The guard of a main window command. It clears what the last command left
// in the status line; while it lives, the eight command buttons are
// disabled; when it leaves its scope, by the command's end, an
// early return or an error, they are set again in one place:
//  - normally from the window's CommandEnabled(), the states saved at the start with the
//    entries the command chose by Enable or Set;
//  - after LeaveOnly, with that one button enabled and the others disabled;
//  - when an error ends the command, back to their states at its start, with
//    the status texts cleared before the error is reported.
// Focus goes back to the control that had it when the command began (the
// button that started it), unless the user has put it elsewhere meanwhile.
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

// Positions of the main window's eight command buttons in their enabled states.
enum Command : int {
    CmdButton1 = 0,   // "Daten lesen"
    CmdButton2,       // "Löschen"
    CmdButton4,       // "Sortieren" by percentage
    CmdButton5,       // "Sortieren" by points
    CmdButton7,       // "Top1k sichern"
    CmdButton8,       // "Daten sichern"
    CmdButton9,       // "Rechner"
    CmdBtnGenResults, // "results.txt"
    CommandCount
};
// Whether each command button is enabled, saved by the guard while its command runs.
using CommandStates = std::array<bool, CommandCount>;

// What the guard takes of the window whose commands it guards.
class GuardedWindow {
public:
    virtual QWidget& Widget() = 0;
    // Saves the buttons' enabled states into CommandEnabled() and disables them.
    virtual void SaveAndDisableCommands() = 0;
    // Sets the buttons from CommandEnabled().
    virtual void RestoreCommands() = 0;
    // Empties the status line.
    virtual void ClearStatus() = 0;
    virtual CommandStates& CommandEnabled() = 0;

protected:
    ~GuardedWindow() = default;
};

class CommandGuard {
public:
    explicit CommandGuard(GuardedWindow& window);
    ~CommandGuard();
    CommandGuard(const CommandGuard&) = delete;
    CommandGuard& operator=(const CommandGuard&) = delete;

    // The button is enabled when the command ends.
    void Enable(Command command) { Set(command, true); }
    void Set(Command command, bool enabled);
    // When the command ends, only this button is enabled.
    void LeaveOnly(Command command) { leaveOnly_ = command; }

private:
    void RestoreFocus();

    GuardedWindow& window_;
    QWidget& widget_;
    std::array<bool, CommandCount> atStart_{};
    std::optional<Command> leaveOnly_;
    int errorsInFlight_;
    QPointer<QWidget> focusAtStart_;
    QPointer<QWidget> focusAfterDisabling_;
};
