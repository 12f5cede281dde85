#pragma once
// The program's three windows, created in order: the main window first (its
// creation reads the settings), then the options and the calculator window,
// both hidden. All three live until the program ends.
#include <memory>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "core/platform/platform.h"

struct Program {
    Program();
    ~Program();
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<TForm3> Form3;
};

// Sets up the process and the application object: a write past the
// file-size limit fails like any other write instead of ending the program;
// title "Kalvimo", fonts, style, the desktop entry's name.
void InitializeApplication();

// The name of the lock file in the working folder, the one kalvimo-cli
// takes there too.
inline constexpr const char* kWorkingFolderLockName = kalvimo::platform::kFolderLockName;

// Makes this process the one Kalvimo that works in the working folder, for
// as long as it runs (a copy that crashed leaves no lock behind): no second
// window and no writing kalvimo-cli run works there meanwhile. Waits a few
// seconds for one that holds the lock (a kalvimo-cli run ends soon); when
// it still does, says so in a plain message and returns false: the caller
// ends. Where the folder cannot hold the lock, it is taken in the user's
// runtime folder; where no lock can be had at all, a message says so and
// the program runs. handle receives the open lock file, kept open to the
// end (-1 when there is none).
bool LockWorkingFolder(int& handle);
