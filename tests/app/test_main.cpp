// Window tests: a headless application with the recording boxes installed.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/core/storage_helpers.h"
#include "app/program.h"
#include "toolkit/application.h"

int main(int argc, char** argv)
{
#if defined(_WIN32)
    // Started again by a test as the child of a killed save.
    if (argc > 1 && std::strcmp(argv[1], kalvimo::testing::kKilledSaveChild) == 0)
        return kalvimo::testing::RunKilledSaveChild(kalvimo::platform::ProgramArguments(argc, argv));
    // The offscreen platform of Windows reads its faces from one folder
    // only: the Linux tests' faces, copied into "fonts" beside the test
    // program.
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR")) {
        wchar_t self[MAX_PATH];
        const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::filesystem::path fonts = std::filesystem::path(std::wstring(self, n)).parent_path() / L"fonts";
        qputenv("QT_QPA_FONTDIR", kalvimo::platform::Utf8Of(fonts).c_str());
    }
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
