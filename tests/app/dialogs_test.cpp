// The real boxes: they stand centred over the window that shows them, a
// question answers "Nein" unless "Ja" is chosen, the folder chooser and the
// colour chooser speak German, open on the folder or colour asked for, and
// the colour chooser can be worked with the keyboard.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/Unit2.h"
#include "window_test_support.h"

namespace {

class DialogsTest : public WindowTest {
protected:
    tk::QtDialogs real;

    // Runs show, which opens a box, and returns where the box stood; the
    // box is closed as soon as it is up.
    QRect WhereTheBoxStands(const std::function<void()>& show)
    {
        QRect where;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                where = box->frameGeometry();
                box->close();
            }
        });
        show();
        return where;
    }

    static void ExpectCentredOver(const QRect& box, const QWidget* window)
    {
        ASSERT_TRUE(box.isValid()) << "no box came up";
        const QPoint off = box.center() - window->frameGeometry().center();
        // Within the rounding of the box's final size.
        EXPECT_LE(std::abs(off.x()), 4) << "box at " << box.x() << "," << box.y();
        EXPECT_LE(std::abs(off.y()), 4) << "box at " << box.x() << "," << box.y();
    }
};

TEST_F(DialogsTest, BoxesStandCentredOverTheirWindow)
{
    Form1->move(40, 30);
    Form1->Show();
    QApplication::setActiveWindow(Form1);
    ExpectCentredOver(WhereTheBoxStands([&] { real.ShowMessage(QStringLiteral("Eine Meldung")); }), Form1);
    ExpectCentredOver(WhereTheBoxStands([&] { real.ShowErrorReport(QStringLiteral("Ein Fehler")); }), Form1);
    ExpectCentredOver(WhereTheBoxStands([&] {
                          real.MessageBox(Form1, QStringLiteral("Hilfe"), QStringLiteral("Hilfe"),
                                          tk::MsgIcon::Information);
                      }),
                      Form1);

    // A box owned by the options window stands over it, wherever it is.
    Form2->Open();
    Form2->move(300, 200);
    ExpectCentredOver(WhereTheBoxStands([&] {
                          real.MessageBox(ControlsOf(Form2).Edit3, QStringLiteral("x"), QStringLiteral("Fehler"),
                                          tk::MsgIcon::Error);
                      }),
                      Form2);
    Form2->Hide();
    Form1->Hide();
}

TEST_F(DialogsTest, BoxesWithLongTextsStandCentredOverTheirWindowInTheSizeTheyAreShownIn)
{
    // A box lays out its text again as it is shown; a long line comes out
    // narrower than its first size, and a box placed by that size stood off
    // to the left, at the screen's left edge when the line was long enough.
    const QString path = QStringLiteral("/home/teilnehmer/Muon-Projekt/Rechner im Keller/Ergebnisse vom Dezember");
    const QString longLine =
        QStringLiteral("Datei '%1/bunker.rst' kann nicht geschrieben werden: Ist ein Verzeichnis.\r\n"
                       "Es wurde nichts gesichert, alle Dateien sind unverändert.")
            .arg(path);
    Form1->move(300, 200);
    Form1->Show();
    QApplication::setActiveWindow(Form1);
    const std::function<void()> boxes[] = {
        [&] { real.ShowMessage(longLine); },
        [&] { real.ShowErrorReport(longLine); },
        [&] { real.MessageBox(Form1, longLine, QStringLiteral("Fehler"), tk::MsgIcon::Error); },
        [&] { real.Ask(Form1, longLine + QStringLiteral("\r\nTrotzdem?"), QStringLiteral("Kalvimo")); },
    };
    for (size_t k = 0; k < std::size(boxes); ++k) {
        SCOPED_TRACE(k);
        ExpectCentredOver(WhereTheBoxStands(boxes[k]), Form1);
    }
    Form1->Hide();
}

// The real question: "Ja" and "Nein", with "Nein" the default button, so
// that Enter answers "Nein" as Escape does; it stands over its window.
TEST_F(DialogsTest, AQuestionHasNeinAsItsDefaultAndEnterAndEscapeAnswerIt)
{
    Form1->move(40, 30);
    Form1->Show();
    QApplication::setActiveWindow(Form1);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        std::set<std::string> buttons;
        std::string defaultButton;
        QRect where;
        bool forced = false; // the key did not close the box
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QAbstractButton* b : box->buttons())
                buttons.insert(tk::S(b->text()));
            if (box->defaultButton())
                defaultButton = tk::S(box->defaultButton()->text());
            where = box->frameGeometry();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
        QTimer::singleShot(3000, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                forced = true;
                box->close();
            }
        });
        EXPECT_FALSE(real.Ask(Form1, QStringLiteral("Trotzdem sichern?"), QStringLiteral("Kalvimo")));
        EXPECT_FALSE(forced);
        EXPECT_EQ(buttons, (std::set<std::string>{"Ja", "Nein"}));
        EXPECT_EQ(defaultButton, "Nein");
        ExpectCentredOver(where, Form1);
    }
    Form1->Hide();
}

TEST_F(DialogsTest, FolderChooserIsGermanShowsFoldersOnlyAndOpensOnTheFolderAsked)
{
    const QString start = Dir();
    const std::unique_ptr<QFileDialog> dialog = tk::NewFolderDialog(Form2, QStringLiteral("Quellordner wählen"), start);
    EXPECT_EQ(tk::S(dialog->windowTitle()), "Quellordner wählen");
    EXPECT_EQ(tk::S(dialog->directory().absolutePath()), tk::S(QDir(start).absolutePath()));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    std::set<std::string> buttons;
    for (const QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
        buttons.insert(tk::S(b->text()));
    EXPECT_EQ(buttons, (std::set<std::string>{"&Auswählen", "Abbrechen"}));
    std::set<std::string> labels;
    for (const QLabel* l : dialog->findChildren<QLabel*>())
        labels.insert(tk::S(l->text()));
    EXPECT_TRUE(labels.count("Verzeichnis:")) << "the name field's label is not German";

    // A folder that is not there opens the nearest one above it that is.
    const QString above = start + QStringLiteral("/da");
    ASSERT_TRUE(QDir().mkpath(above));
    const std::unique_ptr<QFileDialog> missing =
        tk::NewFolderDialog(Form2, QStringLiteral("Zielordner wählen"), above + QStringLiteral("/weg/auch weg"));
    EXPECT_EQ(tk::S(missing->directory().absolutePath()), tk::S(QDir(above).absolutePath()));

    // Shown, it stands centred over its window.
    Form2->Open();
    Form2->move(200, 150);
    dialog->show();
    ExpectCentredOver(dialog->frameGeometry(), Form2);
    dialog->hide();
    Form2->Hide();
}

TEST_F(DialogsTest, SaveFileChooserIsGermanOpensOnTheFileAskedAndAddsTheFiltersEnding)
{
    struct Case {
        const char *caption, *name, *filter, *suffix;
    };
    const Case cases[] = {
        {"Als CSV exportieren", "results.dat.csv", "CSV-Dateien (*.csv)", "csv"},
        {"Diagramm speichern", "results.dat-verlauf.png", "PNG-Bilder (*.png);;SVG-Bilder (*.svg)", "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const QString start = Dir() + QStringLiteral("/") + QString::fromUtf8(c.name);
        const std::unique_ptr<QFileDialog> dialog =
            tk::NewSaveFileDialog(Form1, QString::fromUtf8(c.caption), start, QString::fromUtf8(c.filter));
        EXPECT_EQ(tk::S(dialog->windowTitle()), c.caption);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(tk::S(dialog->defaultSuffix()), c.suffix);
        EXPECT_EQ(tk::S(dialog->nameFilters().join(QStringLiteral(";;"))), c.filter);
        EXPECT_EQ(tk::S(dialog->directory().absolutePath()), tk::S(QDir(Dir()).absolutePath()));
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite)) << "a file that is there is asked for";
        std::set<std::string> buttons;
        for (const QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
            buttons.insert(tk::S(b->text()));
        EXPECT_EQ(buttons, (std::set<std::string>{"S&peichern", "Abbrechen"}));
    }
}

TEST_F(DialogsTest, ColourChooserIsGermanOpensOnTheColourAndEveryControlTakesTab)
{
    const std::unique_ptr<QColorDialog> dialog = tk::NewColorDialog(Form2, 12615935);
    EXPECT_EQ(dialog->currentColor(), QColor(255, 128, 192));
    EXPECT_EQ(tk::S(dialog->windowTitle()), "Farbauswahl");
    std::set<std::string> buttons;
    for (const QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
        buttons.insert(tk::S(b->text()));
    EXPECT_EQ(buttons, (std::set<std::string>{"OK", "Abbrechen"}));

    dialog->show();
    std::set<const QWidget*> chain;
    const QWidget* w = dialog.get();
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            chain.insert(w);
        w = w->nextInFocusChain();
    } while (w && w != dialog.get());

    int controls = 0;
    for (const QWidget* c : dialog->findChildren<QWidget*>()) {
        if (!c->isVisible())
            continue;
        const QByteArray kind = c->metaObject()->className();
        const bool spinField = qobject_cast<const QLineEdit*>(c) && qobject_cast<QAbstractSpinBox*>(c->parentWidget());
        const bool control = qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QAbstractSpinBox*>(c) ||
                             (qobject_cast<const QLineEdit*>(c) && !spinField) || kind == "QWellArray" ||
                             kind == "QColorPicker" || kind == "QColorLuminancePicker";
        if (!control)
            continue;
        ++controls;
        EXPECT_TRUE(chain.count(c)) << kind.constData() << " is not reached with Tab";
    }
    EXPECT_GE(controls, 14);

    // The colour field answers the arrow keys.
    QWidget* field = nullptr;
    for (QWidget* c : dialog->findChildren<QWidget*>())
        if (QByteArray(c->metaObject()->className()) == "QColorPicker")
            field = c;
    ASSERT_NE(field, nullptr);
    const QColor before = dialog->currentColor();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(field, &right);
    EXPECT_NE(dialog->currentColor(), before);
    EXPECT_GT(dialog->currentColor().hsvHue(), before.hsvHue());
    dialog->hide();
}

} // namespace
