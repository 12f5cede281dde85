// Copy and paste in the number fields: the editing shortcuts work, and text
// pasted from the clipboard passes the field's key filter one character at a
// time, each one judged against the text the characters before it left.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Unit2.h"
#include "app/Unit3.h"
#include "window_test_support.h"

namespace {

// Presses a key with Ctrl held, as the keyboard delivers it: the key code and
// the control character it types.
void PressCtrl(tk::Edit* edit, Qt::Key key)
{
    const QChar control(static_cast<ushort>(key - Qt::Key_A + 1));
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, QString(control));
    QApplication::sendEvent(edit, &press);
}

void SetClipboard(const char* text) { QGuiApplication::clipboard()->setText(QString::fromUtf8(text)); }
std::string Clipboard() { return tk::S(QGuiApplication::clipboard()->text()); }

class PasteTest : public WindowTest {};

TEST_F(PasteTest, PastedTextPassesTheFilterCharacterByCharacter)
{
    struct Case {
        const char* name;
        tk::Edit* edit;
        const char* before;
        const char* pasted;
        const char* after;
    };
    const std::vector<Case> cases = {
        // "." becomes ","; once a digit follows the comma nothing more passes.
        {"main Edit1", ControlsOf(Form1).Edit1, "", "12.5x7", "12,5"},
        {"main Edit1 second comma", ControlsOf(Form1).Edit1, "4", "5,,6", "45,6"},
        {"main Edit1 wide", ControlsOf(Form1).Edit1, "", "1€2ж3", "123"},
        {"options Edit3", ControlsOf(Form2).Edit3, "", "-1 024\n", "1024"},
        {"options Edit5", ControlsOf(Form2).Edit5, "", "$FF80", "$80"},
        // "-" toggles the sign of the text as far as it has grown.
        {"calculator Edit1", ControlsOf(Form3).Edit1, "", "12-3", "-123"},
        {"calculator Edit2", ControlsOf(Form3).Edit2, "", "7,25", "7,2"},
        {"calculator Edit3", ControlsOf(Form3).Edit3, "9", "-8", "98"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit->SetText(QString::fromUtf8(c.before));
        c.edit->end(false);
        SetClipboard(c.pasted);
        PressCtrl(c.edit, Qt::Key_V);
        EXPECT_EQ(wt::Text(c.edit->Text()), c.after);
    }
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
}

TEST_F(PasteTest, PasteGoesInAtTheCaretAndReplacesTheSelection)
{
    tk::Edit* e = ControlsOf(Form2).Edit3;
    e->SetText(QStringLiteral("1234"));
    e->setCursorPosition(2);
    SetClipboard("x9");
    PressCtrl(e, Qt::Key_V);
    EXPECT_EQ(wt::Text(e->Text()), "12934");
    EXPECT_EQ(e->cursorPosition(), 3);

    e->setSelection(1, 2);
    SetClipboard("77");
    PressCtrl(e, Qt::Key_V);
    EXPECT_EQ(wt::Text(e->Text()), "17734");
}

TEST_F(PasteTest, SelectAllCopyCutAndUndoWorkInFilteredFields)
{
    tk::Edit* e = ControlsOf(Form1).Edit1;
    e->SetText(QStringLiteral("4500,5"));
    SetClipboard("");

    PressCtrl(e, Qt::Key_A);
    EXPECT_EQ(wt::Text(e->selectedText()), "4500,5");
    PressCtrl(e, Qt::Key_C);
    EXPECT_EQ(Clipboard(), "4500,5");
    EXPECT_EQ(wt::Text(e->Text()), "4500,5");

    PressCtrl(e, Qt::Key_X);
    EXPECT_EQ(wt::Text(e->Text()), "");
    EXPECT_EQ(Clipboard(), "4500,5");
    PressCtrl(e, Qt::Key_V);
    EXPECT_EQ(wt::Text(e->Text()), "4500,5");

    // Typing, then a paste over a selection: undo takes back the paste only.
    e->SetText(QStringLiteral("30"));
    e->end(false);
    e->TypeChar('0');
    e->setSelection(0, 1);
    SetClipboard("12");
    PressCtrl(e, Qt::Key_V);
    EXPECT_EQ(wt::Text(e->Text()), "1200");
    PressCtrl(e, Qt::Key_Z);
    EXPECT_EQ(wt::Text(e->Text()), "300") << "undo takes back the paste";
    PressCtrl(e, Qt::Key_Z);
    EXPECT_EQ(wt::Text(e->Text()), "30") << "and then the typing";
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
}

TEST_F(PasteTest, TheContextMenusPastePassesTheFilterToo)
{
    tk::Edit* e = ControlsOf(Form1).Edit1;
    Form1->Show();
    e->SetText(QStringLiteral("1"));
    e->end(false);
    SetClipboard("2a.5.7");
    QContextMenuEvent menuAt(QContextMenuEvent::Mouse, QPoint(5, 5), e->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(e, &menuAt);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The entry "Einfügen", as the German translation calls it.
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith(QString::fromUtf8("Einf&ügen")))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(wt::Text(e->Text()), "12,5");
    Form1->Hide();
}

TEST_F(PasteTest, AnErrorInTheFilterEndsThePasteWithOneReport)
{
    // "-" on an empty signed field cannot convert the text: reported once,
    // and the characters behind it are not pasted.
    ControlsOf(Form3).Edit1->SetText(QString());
    SetClipboard("-12");
    PressCtrl(ControlsOf(Form3).Edit1, Qt::Key_V);
    EXPECT_EQ(wt::Text(ControlsOf(Form3).Edit1->Text()), "");
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(wt::Text(boxes.entries[0].text), "'' ist kein gültiger Integerwert.");
}

} // namespace
