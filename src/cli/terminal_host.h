#pragma once
// The host of the core's long operations on the command line: once the
// command has run for more than a second, a progress line on standard error
// names the step (and its percentage), only when standard error is a
// terminal; messages become warning lines.
#include <chrono>
#include <string>

#include "core/host.h"

namespace cli {

class TerminalHost : public kalvimo::Host {
public:
    TerminalHost();
    ~TerminalHost() override;

    // Starts a step that the progress line names ("Sortiere results.dat").
    void Begin(const std::string& step);
    // Ends the step; a progress line shown for it is cleared.
    void End();

    // Whether standard error is a terminal: lines meant only for a person
    // watching are shown there alone.
    bool OnTerminal() const { return terminal_; }

    // -q: no progress line and no warnings (errors are not the host's).
    static void SetQuiet(bool quiet);

    void ProcessMessages() override;
    void ShowMessage(const std::string& text) override;
    void SetProgress(int percent) override;

private:
    void Show();

    bool terminal_;
    std::string step_;
    int percent_ = -1;
    unsigned calls_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point started_; // when the command began
    std::chrono::steady_clock::time_point lastShown_;
};

// Text of one line: CR LF and other line breaks become blanks.
std::string OneLine(const std::string& text);

} // namespace cli
