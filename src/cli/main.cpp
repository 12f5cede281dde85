// kalvimo-cli: the work of Kalvimo's commands on result files, without windows.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "core/errors.h"
#include "core/platform/platform.h"
#include "core/results/text_file.h"
#include "cli/terminal_host.h"

namespace {

constexpr int kUsageStatus = 2;

const char* const kStatuses =
    "Rückgabewert 0 bei Erfolg, 1 bei einem Fehler, 2 bei einem falschen Aufruf. Bei einem Fehler\n"
    "bleibt jede Datei, wie sie war.\n";

// The command being run, once it is known: a wrong call names its help.
const cli::Command* running = nullptr;

// Edits (insert, delete, replace a letter) from a to b.
size_t Distance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "Unbekannter Befehl 'stat'. Meinten Sie 'stats'?" for a command two edits
// or less from a known one (the nearest; the first of equals).
std::string UnknownCommand(const std::string& word)
{
    const cli::Command* nearest = nullptr;
    size_t best = 3;
    for (const cli::Command& c : cli::Commands())
        if (const size_t d = Distance(word, c.name); d < best) {
            best = d;
            nearest = &c;
        }
    std::string text = "Unbekannter Befehl '" + word + "'.";
    if (nearest)
        text += std::string(" Meinten Sie '") + nearest->name + "'?";
    return text;
}

// Takes -q and --quiet out of the words (before a "--"); whether one was there.
bool TakeQuiet(std::vector<std::string>& words)
{
    bool quiet = false;
    for (size_t k = 1; k < words.size();) {
        if (words[k] == "--")
            break;
        if (words[k] == "-q" || words[k] == "--quiet") {
            quiet = true;
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        ++k;
    }
    return quiet;
}

void PrintUsage(std::FILE* to)
{
    std::fputs("Aufruf: kalvimo-cli BEFEHL [ANGABEN]\n\nBefehle:\n", to);
    for (const cli::Command& c : cli::Commands())
        std::fprintf(to, "  kalvimo-cli %s\n", c.synopsis);
    std::fputs("\n  kalvimo-cli BEFEHL --help   zeigt, was ein Befehl tut\n"
               "  kalvimo-cli --version      zeigt die Version\n"
               "  -q, --quiet                ohne Warnungen und ohne Fortschrittszeile (für geplante Aufträge);\n"
               "                             ein Fehler bleibt eine Zeile auf der Standardfehlerausgabe\n\n",
               to);
    std::fputs(kStatuses, to);
}

int Fail(const std::string& message, int status)
{
    std::fflush(stdout);
    std::fprintf(stderr, "kalvimo-cli: %s\n", cli::OneLine(message).c_str());
    return status;
}

int Run(int argc, char** argv)
{
    if (argc < 2)
        throw cli::UsageError("kein Befehl angegeben");
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        PrintUsage(stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("kalvimo-cli %s\n", KALVIMO_VERSION);
        return 0;
    }
    for (const cli::Command& c : cli::Commands()) {
        if (first != c.name)
            continue;
        running = &c;
        for (int i = 2; i < argc; ++i) {
            if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
                std::printf("Aufruf: kalvimo-cli %s\n\n%s", c.synopsis, c.help);
                return 0;
            }
            if (!std::strcmp(argv[i], "--"))
                break;
        }
        return c.run(argc, argv, 2);
    }
    throw cli::UsageError(UnknownCommand(first));
}

} // namespace

int main(int argc, char** argv)
{
    // A file size limit makes a write fail with a message instead of ending the program.
    kalvimo::platform::IgnoreFileSizeSignal();
    // One command, then the end: its files are mapped instead of copied.
    kalvimo::MapFilesWhenReading(true);
    // Output bytes as they are (UTF-8, LF line ends), arguments in UTF-8.
    kalvimo::platform::UseBinaryStandardStreams();
    std::vector<std::string> arguments = kalvimo::platform::ProgramArguments(argc, argv);
    cli::TerminalHost::SetQuiet(TakeQuiet(arguments));
    std::vector<char*> words;
    for (std::string& a : arguments)
        words.push_back(a.data());
    words.push_back(nullptr);
    int status = 0;
    try {
        status = Run(static_cast<int>(arguments.size()), words.data());
    } catch (const cli::UsageError& e) {
        const std::string help = running ? std::string(" (kalvimo-cli ") + running->name + " --help zeigt den Aufruf)"
                                         : std::string(" (kalvimo-cli --help zeigt die Aufrufe)");
        return Fail(e.what() + help, kUsageStatus);
    } catch (const cli::Failure& e) {
        return Fail(e.what(), 1);
    } catch (const kalvimo::Error& e) {
        return Fail(e.what(), 1);
    } catch (const std::bad_alloc&) {
        return Fail("Zu wenig Arbeitsspeicher.", 1);
    } catch (const std::exception& e) {
        return Fail(std::string("Interner Fehler: ") + e.what(), 1);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Fail("Die Ausgabe kann nicht geschrieben werden.", 1);
    return status;
}
