#pragma once
// The program's three windows, created in order: the main window first (its
// creation reads the settings), then the options and the calculator window,
// both hidden. All three live until the program ends.
#include <memory>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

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

// The name of the lock file in the working folder.
inline constexpr const char* kWorkingFolderLockName = "kalvimo.lock";

// Makes this process the one copy of the program that works in the working
// folder, for as long as it runs (a copy that crashed leaves no lock behind).
// When another copy already works there, says so in a plain message and
// returns false: the caller ends. A folder where no lock file can be made
// is not locked, and the program runs.
bool LockWorkingFolder();
