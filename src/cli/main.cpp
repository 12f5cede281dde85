// kalvimo-cli: the work of Kalvimo's commands on result files, without windows.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"
#include "errors.h"
#include "platform/platform.h"
#include "terminal_host.h"

namespace {

constexpr int kUsageStatus = 2;

void PrintUsage(std::FILE* to)
{
    std::fputs("Aufruf: kalvimo-cli BEFEHL [ANGABEN]\n\nBefehle:\n", to);
    for (const cli::Command& c : cli::Commands())
        std::fprintf(to, "  kalvimo-cli %s\n", c.synopsis);
    std::fputs("\n  kalvimo-cli BEFEHL --help   zeigt, was ein Befehl tut\n"
               "  kalvimo-cli --version      zeigt die Version\n\n"
               "Rückgabewert 0 bei Erfolg, 1 bei einem Fehler, 2 bei einem falschen Aufruf. Bei einem Fehler\n"
               "bleibt jede Datei, wie sie war.\n",
               to);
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
    throw cli::UsageError("unbekannter Befehl '" + first + "'");
}

} // namespace

int main(int argc, char** argv)
{
    // A file size limit makes a write fail with a message instead of ending the program.
    kalvimo::platform::IgnoreFileSizeSignal();
    // Output bytes as they are (UTF-8, LF line ends), arguments in UTF-8.
    kalvimo::platform::UseBinaryStandardStreams();
    std::vector<std::string> arguments = kalvimo::platform::ProgramArguments(argc, argv);
    std::vector<char*> words;
    for (std::string& a : arguments)
        words.push_back(a.data());
    words.push_back(nullptr);
    int status = 0;
    try {
        status = Run(static_cast<int>(arguments.size()), words.data());
    } catch (const cli::UsageError& e) {
        return Fail(std::string(e.what()) + " (kalvimo-cli --help zeigt die Aufrufe)", kUsageStatus);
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
