// Window tests: a headless application with the recording boxes installed.
#include <QApplication>
#include <gtest/gtest.h>

#include "program.h"
#include "toolkit/application.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
