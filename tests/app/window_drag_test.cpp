// Frameless windows move by their title panels: dragging the main window's
// title (or a label on it) moves it, the options window's X and Y fields
// follow, and the exit writes where the window was left.
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Unit2.h"
#include "app/Unit3.h"
#include "window_test_support.h"

namespace {

class WindowDragTest : public WindowTest {
protected:
    // Presses at a point of `on`, moves the mouse by `by` in two steps and
    // lets go, as a hand on the mouse does.
    static void Drag(QWidget* on, QPoint at, QPoint by)
    {
        const QPoint start = on->mapToGlobal(at);
        auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(on->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(on, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start + by / 2, Qt::LeftButton);
        send(QEvent::MouseMove, start + by, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + by, Qt::NoButton);
    }

    std::vector<std::string> RcLines()
    {
        std::vector<std::string> lines;
        std::string bytes = wt::ReadBytes(Path("mervo.rc"));
        size_t from = 0;
        for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
            lines.push_back(bytes.substr(from, at - from));
        return lines;
    }
};

TEST_F(WindowDragTest, DraggingTheTitleMovesTheMainWindowAndTheExitWritesWhereItWasLeft)
{
    Form1->Show();
    const QPoint before = Form1->pos();
    Drag(ControlsOf(Form1).Panel2, QPoint(200, 10), QPoint(60, 35));
    EXPECT_EQ(Form1->pos(), before + QPoint(60, 35));
    // A label on the panel drags as well.
    Drag(ControlsOf(Form1).Label1, QPoint(5, 5), QPoint(-20, 10));
    EXPECT_EQ(Form1->pos(), before + QPoint(40, 45));
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit3->Text()), std::to_string(before.x() + 40));
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit4->Text()), std::to_string(before.y() + 45));

    Form1->close();
    const std::vector<std::string> lines = RcLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], std::to_string(before.x() + 40));
    EXPECT_EQ(lines[4], std::to_string(before.y() + 45));
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
}

TEST_F(WindowDragTest, SideWindowsMoveByTheirTitleBarsAndButtonsDoNotDrag)
{
    Form1->Show();
    for (tk::Form* side : std::initializer_list<tk::Form*>{Form2, Form3}) {
        side->Show();
        const QPoint before = side->pos();
        tk::Panel* bar = side == Form2 ? ControlsOf(Form2).Panel2 : ControlsOf(Form3).Panel2;
        Drag(bar, QPoint(150, 20), QPoint(25, -15));
        EXPECT_EQ(side->pos(), before + QPoint(25, -15)) << tk::S(side->Caption());
        side->Hide();
    }
    // The main window's "_" sits on its title panel and stays a button.
    const QPoint at = Form1->pos();
    Drag(ControlsOf(Form1).Button6, QPoint(8, 8), QPoint(30, 30));
    EXPECT_EQ(Form1->pos(), at);
    Form1->Hide();
}

} // namespace
