#pragma once
// What happens before the first window: the command line's --help and
// --version, and one German line instead of Qt's abort when there is no
// display to open windows on.
#include <QApplication>
#include <memory>
#include <optional>

// Answers --help, -h and --version on standard output, and a start without
// a display (neither DISPLAY nor WAYLAND_DISPLAY set, nor a platform asked
// for that needs none, such as offscreen) with one line on standard error.
// The exit status when the program ends here; nothing when it goes on.
// Every other argument is left to Qt.
std::optional<int> AnswerBeforeStart(int argc, char** argv);

// The application object. A display that cannot be opened ends the program
// with one German line on standard error and status 1, instead of Qt's
// messages and abort; what Qt says while it starts otherwise is passed on.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);
