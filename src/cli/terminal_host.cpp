#include "cli/terminal_host.h"

#include <cstdio>

#include "core/platform/platform.h"
#include "core/results/reader.h"

namespace cli {

namespace {
constexpr auto kQuietFor = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);
bool quietRun = false;

// What the window's two-line warning about a large file means here.
std::string ForTheCommandLine(const std::string& text, const std::string& step)
{
    if (text != kalvimo::kTooManyLinesMessage)
        return OneLine(text);
    const std::string file = step.rfind("Lese ", 0) == 0 ? step.substr(5) : std::string("die Datei");
    return "Warnung: " + file +
           " hat mehr als 250000 Results; das Fenster warnt dann mit \"results.dat ist zu groß\", kalvimo-cli "
           "arbeitet weiter.";
}
} // namespace

void TerminalHost::SetQuiet(bool quiet) { quietRun = quiet; }

std::string OneLine(const std::string& text)
{
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
                ++k;
            if (!out.empty() && out.back() != ' ')
                out += ' ';
            continue;
        }
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

TerminalHost::TerminalHost()
    : terminal_(kalvimo::platform::StandardErrorIsTerminal()), started_(std::chrono::steady_clock::now())
{}

TerminalHost::~TerminalHost() { End(); }

void TerminalHost::Begin(const std::string& step)
{
    End();
    step_ = step;
    percent_ = -1;
    calls_ = 0;
}

void TerminalHost::End()
{
    if (shown_)
        std::fputs("\r\033[K", stderr);
    shown_ = false;
}

void TerminalHost::ProcessMessages()
{
    // Called once per result by the reader: the clock is read now and then only.
    if (terminal_ && ++calls_ % 4096 == 0)
        Show();
}

void TerminalHost::SetProgress(int percent)
{
    percent_ = percent;
    if (terminal_)
        Show();
}

void TerminalHost::ShowMessage(const std::string& text)
{
    if (quietRun)
        return;
    End();
    std::fprintf(stderr, "kalvimo-cli: %s\n", ForTheCommandLine(text, step_).c_str());
}

void TerminalHost::Show()
{
    const auto now = std::chrono::steady_clock::now();
    if (quietRun || now - started_ < kQuietFor || (shown_ && now - lastShown_ < kRedrawEvery))
        return;
    lastShown_ = now;
    shown_ = true;
    if (percent_ >= 0)
        std::fprintf(stderr, "\r\033[K%s … %d %%", step_.c_str(), percent_);
    else
        std::fprintf(stderr, "\r\033[K%s …", step_.c_str());
    std::fflush(stderr);
}

} // namespace cli
