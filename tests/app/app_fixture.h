#pragma once
// A fresh program for each window test: its own temporary working folder
// (tests/support/temp_dir.h: mervo.rc, results.dup and top1k.dat go there),
// the recording boxes, and the three windows created as at start-up.
#include <QDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/program.h"
#include "tests/support/temp_dir.h"
#include "toolkit/application.h"

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.Root().empty());
        previous_ = QDir::currentPath();
        QDir::setCurrent(Dir());
        tk::Application::SetDialogs(&boxes);
        BeforeStart();
    }

    void TearDown() override
    {
        program.reset();
        tk::Application::SetDialogs(nullptr);
        QDir::setCurrent(previous_);
    }

    // Override to prepare files (mervo.rc, result files) before Start().
    virtual void BeforeStart() {}

    // Creates the three windows as the program does at start-up.
    void Start()
    {
        program = std::make_unique<Program>();
        Form1 = program->Form1.get();
        Form2 = program->Form2.get();
        Form3 = program->Form3.get();
    }

    // Path of a file in the working folder, written with "/" as Qt writes it.
    std::string Path(const std::string& name) const { return dir_.Root().generic_string() + "/" + name; }
    QString Dir() const { return QString::fromStdU16String(dir_.Root().generic_u16string()); }
    // Writes a generated result file into the working folder; its full path.
    std::string Generate(const std::string& name, int64_t count, uint64_t seed, int64_t dups = 0,
                         int designLength = 16) const
    {
        return dir_.Generate(name, count, seed, dups, designLength);
    }

    tk::RecordingDialogs boxes;
    std::unique_ptr<Program> program;
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;

private:
    testfiles::TempDir dir_{"kalvimo-app-"};
    QString previous_;
};
