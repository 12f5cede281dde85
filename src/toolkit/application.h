#pragma once
// The application object: title, message processing, minimizing, the boxes.
#include <QElapsedTimer>
#include <QString>

#include "toolkit/dialogs.h"

namespace tk {

class Application {
public:
    // Sets the title, the fonts and the style; call once after QApplication exists.
    static void Initialize(const QString& title);
    static QString Title();

    // The boxes of the program; tests install a RecordingDialogs.
    static Dialogs& Boxes();
    static void SetDialogs(Dialogs* dialogs); // nullptr: back to the real boxes

    // Processes pending window messages, at most about every 25 ms: long
    // loops call it as often as they like.
    static void ProcessMessages();
    // Processes pending window messages now.
    static void ProcessMessagesNow();

    // Minimizes every window of the program.
    static void Minimize();
};

// The text of the general error report: the message with a full stop added
// when it does not end in one.
QString ErrorReportText(const QString& message);

} // namespace tk
