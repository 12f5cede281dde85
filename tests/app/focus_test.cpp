// Focus after a command: it stays on the button that started the command,
// unless the user put it elsewhere meanwhile; Enter and Space press a
// focused button of the main window.
#include <QApplication>
#include <QKeyEvent>

#include "window_test_support.h"

namespace {

using wt::Result;
using wt::Score;

class FocusTest : public WindowTest {
protected:
    void BeforeStart() override
    {
        std::vector<Result> dat;
        for (int k = 0; k < 1000; ++k)
            dat.push_back({"dat " + std::to_string(k), Score(1.0 + k % 7, 10 + k % 3)});
        wt::WriteResults(Path("results.dat"), dat);
        wt::WriteResults(Path("results.txt"), {{"txt one", Score(2.0, 30)}, {"txt two", Score(3.0, 40)}});
        wt::WriteResults(Path("bunker.rst"), {{"bunker one", Score(4.0, 50)}});
    }

    void SetUp() override
    {
        WindowTest::SetUp();
        ControlsOf(Form1).CheckBox1->SetChecked(true);
        Form1->Show();
        QApplication::processEvents();
    }

    // Presses the button the way a keyboard user reaches it: it has the focus.
    void PressFocused(tk::Button* b)
    {
        b->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(Form1->focusWidget(), b);
        Press(b);
    }

    static void SendKey(QWidget* to, int key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &release);
    }

    static std::string FocusName(const QWidget* w)
    {
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            return "button '" + tk::S(b->text()) + "'";
        return w ? w->metaObject()->className() : "nothing";
    }
};

TEST_F(FocusTest, EveryCommandLeavesTheFocusOnItsButtonAndTheTargetFieldUnselected)
{
    Read();
    ASSERT_EQ(wt::EnabledCommands(*Form1), "Button1 Button4 Button5 Button7 Button8 Button9 Btn_genResults")
        << wt::Describe(boxes);
    // In this order each one stays enabled after it ran.
    for (tk::Button* b :
         {ControlsOf(Form1).Button1, ControlsOf(Form1).Button4, ControlsOf(Form1).Button5, ControlsOf(Form1).Button7,
          ControlsOf(Form1).Button8, ControlsOf(Form1).Btn_genResults, ControlsOf(Form1).Button1}) {
        SCOPED_TRACE(wt::Text(b->text()));
        PressFocused(b);
        ASSERT_TRUE(b->isEnabled());
        EXPECT_EQ(Form1->focusWidget(), b) << FocusName(Form1->focusWidget());
        EXPECT_FALSE(ControlsOf(Form1).Edit1->hasSelectedText());
    }
}

TEST_F(FocusTest, ErrorsAndRefusalsLeaveTheFocusOnTheButtonToo)
{
    Read();
    // The save refused because the grid no longer matches: only "Daten lesen"
    // stays enabled, so focus goes where the window puts it, never nowhere.
    ControlsOf(Form1).Label13->SetCaption(QStringLiteral("99"));
    PressFocused(ControlsOf(Form1).Button8);
    ASSERT_EQ(wt::EnabledCommands(*Form1), "Button1");
    EXPECT_NE(Form1->focusWidget(), nullptr);
    // A read that ends on an error leaves the focus on "Daten lesen".
    wt::WriteBytes(Path("results.txt"), "design\r\nno score\r\n");
    boxes.Clear();
    PressFocused(ControlsOf(Form1).Button1);
    ASSERT_FALSE(boxes.entries.empty());
    EXPECT_EQ(boxes.entries.back().kind, tk::RecordingDialogs::Kind::ErrorReport) << wt::Describe(boxes);
    EXPECT_EQ(Form1->focusWidget(), ControlsOf(Form1).Button1) << FocusName(Form1->focusWidget());
}

TEST_F(FocusTest, AControlTheUserChoseDuringTheCommandKeepsTheFocus)
{
    // An odd line count stops the read with a message; meanwhile the user
    // clicks a check box.
    wt::WriteBytes(Path("bunker.rst"), "bunker one\r\n" + Score(4.0, 50) + "\r\nodd\r\n");
    boxes.OnNextBox([this] { ControlsOf(Form1).CheckBox3->setFocus(Qt::MouseFocusReason); });
    PressFocused(ControlsOf(Form1).Button1);
    ASSERT_FALSE(boxes.entries.empty()) << "no box during the read";
    EXPECT_EQ(Form1->focusWidget(), ControlsOf(Form1).CheckBox3) << FocusName(Form1->focusWidget());
}

TEST_F(FocusTest, EnterAndSpacePressTheFocusedButton)
{
    struct Case {
        const char* name;
        int key;
        QString text;
    };
    const Case cases[] = {{"Enter", Qt::Key_Return, QStringLiteral("\r")},
                          {"keypad Enter", Qt::Key_Enter, QStringLiteral("\r")},
                          {"Space", Qt::Key_Space, QStringLiteral(" ")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Form1->Show();
        ControlsOf(Form1).Btn_Help->setFocus(Qt::TabFocusReason);
        SendKey(ControlsOf(Form1).Btn_Help, c.key, c.text);
        ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(wt::Text(boxes.entries[0].caption), "Hilfe");

        ControlsOf(Form1).Button1->setFocus(Qt::TabFocusReason);
        SendKey(ControlsOf(Form1).Button1, c.key, c.text);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), "2");
        EXPECT_EQ(Form1->focusWidget(), ControlsOf(Form1).Button1) << FocusName(Form1->focusWidget());
    }
}

TEST_F(FocusTest, EnterInATextFieldOfTheSideWindowsStillMeansOk)
{
    Read();
    Press(ControlsOf(Form1).Btn_Options);
    ControlsOf(Form2).Edit3->setFocus(Qt::TabFocusReason);
    ControlsOf(Form2).Edit3->SetText(QStringLiteral("321"));
    SendKey(ControlsOf(Form2).Edit3, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(Form2->isHidden());
    EXPECT_EQ(Form1->Left(), 321);

    Press(ControlsOf(Form1).Button9);
    ControlsOf(Form3).Edit6->setFocus(Qt::TabFocusReason);
    SendKey(ControlsOf(Form3).Edit6, Qt::Key_Escape, QString());
    EXPECT_TRUE(Form3->isHidden());
}

} // namespace
