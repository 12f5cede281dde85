// The command guard on its own: how the eight command buttons come back when
// it leaves its scope by a normal end, a LeaveOnly, or an error.
#include <stdexcept>

#include "app/command_guard.h"
#include "window_test_support.h"

namespace {

using namespace kalvimo;

class GuardTest : public WindowTest {};

TEST_F(GuardTest, ButtonsComeBackFromOnePlaceWhateverEndsTheCommand)
{
    enum class End { Normal, LeaveOnlyRead, Error };
    struct Case {
        const char* name;
        End end;
        const char* expected;
    };
    const Case cases[] = {
        {"normal end: states at the start plus the chosen ones", End::Normal, "Button1 Button2 Button9"},
        {"LeaveOnly: just that one", End::LeaveOnlyRead, "Button1"},
        {"error: the states at the start, choices dropped", End::Error, "Button1 Button5 Button9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wt::SetEnabledCommands(*Form1, "Button1 Button5 Button9");
        ControlsOf(Form1).Label23->SetCaption(QStringLiteral("results.txt: 2 Results gesichert"));
        try {
            CommandGuard guard(*Form1);
            EXPECT_EQ(wt::EnabledCommands(*Form1), "");
            EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "") << "the last command's status is over";
            ControlsOf(Form1).Label23->SetCaption(QStringLiteral("Saving"));
            ControlsOf(Form1).Label16->SetCaption(QStringLiteral("results.txt"));
            guard.Enable(CmdButton2);
            guard.Set(CmdButton5, false);
            if (c.end == End::LeaveOnlyRead)
                guard.LeaveOnly(CmdButton1);
            if (c.end == End::Error)
                throw std::runtime_error("write failed");
        } catch (const std::runtime_error&) {
            // The status texts are empty by the time the error is reported.
            EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
            EXPECT_EQ(wt::Text(ControlsOf(Form1).Label16), "");
        }
        EXPECT_EQ(wt::EnabledCommands(*Form1), c.expected);
        if (c.end != End::Error) {
            EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "Saving") << "only an error clears the status";
        }
    }
}

TEST_F(GuardTest, ACaughtErrorInsideTheCommandIsNoErrorEnd)
{
    wt::SetEnabledCommands(*Form1, "Button1");
    {
        CommandGuard guard(*Form1);
        guard.Enable(CmdButton8);
        try {
            throw std::runtime_error("handled by the command");
        } catch (const std::runtime_error&) {
        }
    }
    EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1 Button8");
}

} // namespace
