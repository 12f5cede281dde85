#include "app/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kHelpText = "Aufruf: kalvimo [--help | --version]\n"
                              "\n"
                              "Kalvimo zählt, sortiert und bereitet die Result-Dateien des Muon-Clients vor:\n"
                              "results.dat, results.txt und bunker.rst. Es arbeitet in dem Ordner, in dem es\n"
                              "gestartet wird; dort liegen mervo.rc, results.dup, top1k.dat und kalvimo.lock.\n"
                              "Quell- und Zielordner lassen sich unter „Optionen“ einstellen.\n"
                              "\n"
                              "  --help      zeigt diese Hilfe und endet\n"
                              "  --version   zeigt die Version und endet\n"
                              "\n"
                              "Kalvimo braucht eine Anzeige (X11 oder Wayland); ohne Fenster arbeitet\n"
                              "kalvimo-cli (kalvimo-cli --help).\n";

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// The value of Qt's option -name (or --name) on the command line, if given.
std::optional<std::string> QtOption(int argc, char** argv, const char* name)
{
    const std::string single = std::string("-") + name, twice = "-" + single;
    for (int k = 1; k + 1 < argc; ++k)
        if (argv[k] == single || argv[k] == twice)
            return std::string(argv[k + 1]);
    return std::nullopt;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// Whether one of the platforms asked for (a list such as "wayland;xcb",
// each entry with its options after ':') works without a display.
bool AsksForPlatformWithoutDisplay(const std::string& platforms)
{
    size_t start = 0;
    while (start <= platforms.size()) {
        const size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string entry = platforms.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        if (!name.empty() && name != "xcb" && name.rfind("wayland", 0) != 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool HasDisplay(int argc, char** argv)
{
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || QtOption(argc, argv, "display"))
        return true;
    const std::optional<std::string> platform = QtOption(argc, argv, "platform");
    if (platform)
        return AsksForPlatformWithoutDisplay(*platform);
    return IsSet("QT_QPA_PLATFORM") && AsksForPlatformWithoutDisplay(std::getenv("QT_QPA_PLATFORM"));
}
#else
// Only X11 and Wayland can be missing; other systems always have their display.
bool HasDisplay(int, char**) { return true; }
#endif

// What Qt says while the application object is made, held back until it is
// known whether the display opened.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};
std::vector<HeldMessage> g_held;
std::string g_display; // the display asked for, as the line names it

// The display the command line or the environment names; empty for none.
std::string DisplayAskedFor(int argc, char** argv)
{
    if (const std::optional<std::string> named = QtOption(argc, argv, "display"))
        return *named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (IsSet(name))
            return std::getenv(name);
    return std::string();
}

[[noreturn]] void EndWithoutDisplay()
{
    const std::string display = g_display.empty() ? std::string() : " " + g_display;
    std::fprintf(stderr, "kalvimo: die Anzeige%s lässt sich nicht öffnen; ohne Fenster arbeitet kalvimo-cli.\n",
                 display.c_str());
    std::fflush(stderr);
    // Qt is half set up here: nothing of it is to be torn down.
    std::_Exit(1);
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The one fatal message while the application starts: no platform
    // could be opened.
    if (type == QtFatalMsg)
        EndWithoutDisplay();
    g_held.push_back({type, context.file ? context.file : "", context.function ? context.function : "",
                      context.category ? context.category : "", context.line, text});
}

} // namespace

std::optional<int> AnswerBeforeStart(int argc, char** argv)
{
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
            std::fputs(kHelpText, stdout);
            return 0;
        }
        if (std::strcmp(argv[k], "--version") == 0) {
            std::printf("kalvimo %s\n", KALVIMO_VERSION);
            return 0;
        }
    }
    if (!HasDisplay(argc, argv)) {
        std::fputs("kalvimo: keine Anzeige gefunden (DISPLAY und WAYLAND_DISPLAY sind leer); "
                   "ohne Fenster arbeitet kalvimo-cli.\n",
                   stderr);
        return 1;
    }
    return std::nullopt;
}

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv)
{
    g_display = DisplayAskedFor(argc, argv);
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage& m : g_held)
        previous(m.type, QMessageLogContext(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str()), m.text);
    g_held.clear();
    return app;
}
