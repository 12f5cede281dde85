#pragma once
// A fresh program for each window test: its own temporary working folder
// (where mervo.rc, results.dup and top1k.dat go), the recording boxes, and
// the three windows created as at start-up.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "app/program.h"
#include "toolkit/application.h"

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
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

    // Path of a file in the working folder.
    std::string Path(const std::string& name) const
    {
        return QString(dir_.path() + QLatin1Char('/')).toStdString() + name;
    }
    QString Dir() const { return dir_.path(); }

    tk::RecordingDialogs boxes;
    std::unique_ptr<Program> program;
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;

private:
    QTemporaryDir dir_;
    QString previous_;
};
