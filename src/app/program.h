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

// Sets up the application object: title "Kalvimo", fonts, style.
void InitializeApplication();
