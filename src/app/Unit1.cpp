// The main window: construction, layout, the command guard, the small
// handlers of the window frame and the help box.
#include "app/Unit1.h"

#include <QCloseEvent>

#include "app/Unit1_rows.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/decor.h"
#include "app/results_window.h"
#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "toolkit/dispatch.h"
#include "toolkit/fonts.h"
#include "toolkit/safe_file.h"

using namespace kalvimo;

TForm1::TForm1() : tk::Form(QStringLiteral("mervo - main")), store_(std::make_unique<ResultStore>())
{
    SetBorderStyle(tk::BorderStyle::None);
    move(187, 96);
    SetClientSize(425, 281);
    SetColor(kDefaultBackgroundColor);
    CreateControls();
    WireHandlers();
    CreateRowMouse();
    tk::Dispatch([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::SetSideWindows(TForm2* form2, TForm3* form3)
{
    form2_ = form2;
    form3_ = form3;
}

void TForm1::CreateControls()
{
    // Frames first, so that they lie beneath everything else.
    Bevel1 = new tk::Bevel(this, 128, 40, 65, 121);
    Bevel2 = new tk::Bevel(this, 192, 40, 81, 153);
    Bevel3 = new tk::Bevel(this, 272, 40, 81, 153);
    Bevel4 = new tk::Bevel(this, 352, 40, 65, 81);
    Bevel5 = new tk::Bevel(this, 8, 64, 345, 33);
    Bevel6 = new tk::Bevel(this, 8, 96, 345, 33);
    Bevel7 = new tk::Bevel(this, 8, 128, 345, 33);
    Bevel8 = new tk::Bevel(this, 192, 160, 161, 33);
    Bevel9 = new tk::Bevel(this, 304, 192, 1, 58);
    Bevel10 = new tk::Bevel(this, 8, 168, 177, 73);
    Bevel11 = new tk::Bevel(this, 128, 40, 289, 25);
    Bevel12 = new tk::Bevel(this, 352, 64, 65, 57);
    Bevel13 = new tk::Bevel(this, 352, 192, 65, 1);
    Bevel14 = new tk::Bevel(this, 360, 128, 57, 57);

    const int32_t panelColor = kDefaultPanelColor;
    Panel2 = new tk::Panel(this, 0, 0, 425, 33, QString(), panelColor);
    Panel2->SetMovesWindow(true);
    Label1 = new tk::Label(Panel2, 8, 8, QStringLiteral("Dravel Kalvimo V0.62b"));
    Label1->setFont(tk::SansFont(16, true));
    Label1->adjustSize();
    Label31 = new tk::Label(Panel2, 304, 16, QStringLiteral("für Riza v4.3"));
    Button6 = new tk::Button(Panel2, 392, 0, 17, 17, QStringLiteral("_"));
    Button6->SetBold(true);
    Button6->SetTabStop(false);
    Button3 = new tk::Button(this, 408, 0, 17, 17, QStringLiteral("X"));
    Button3->SetBold(true);
    Button3->SetTabStop(false);

    Btn_Options = new tk::Button(this, 8, 32, 49, 17, QStringLiteral("Optionen"));
    Btn_Help = new tk::Button(this, 56, 32, 25, 17, QStringLiteral("Hilfe"));

    Label5 = new tk::Label(this, 136, 48, QStringLiteral("Anz. Res."));
    Label6 = new tk::Label(this, 200, 48, QStringLiteral("Best Muon-%"));
    Label7 = new tk::Label(this, 280, 48, QStringLiteral("Punke (Mpts)"));
    Label8 = new tk::Label(this, 360, 48, QStringLiteral("Dups"));

    CheckBox1 = new tk::CheckBox(this, 16, 72, 73, 17, QStringLiteral("results.dat"), false);
    CheckBox2 = new tk::CheckBox(this, 16, 104, 65, 17, QStringLiteral("results.txt"), true);
    CheckBox3 = new tk::CheckBox(this, 16, 136, 65, 17, QStringLiteral("bunker.rst"), true);

    const QString zero = QStringLiteral("0");
    Label9 = new tk::Label(this, 136, 72, zero);
    Label10 = new tk::Label(this, 200, 72, zero);
    Label11 = new tk::Label(this, 280, 72, zero);
    Label12 = new tk::Label(this, 360, 72, zero);
    Label13 = new tk::Label(this, 136, 104, zero);
    Label14 = new tk::Label(this, 200, 104, zero);
    Label15 = new tk::Label(this, 280, 104, zero);
    Label17 = new tk::Label(this, 136, 136, zero);
    Label18 = new tk::Label(this, 200, 136, zero);
    Label19 = new tk::Label(this, 280, 136, zero);

    auto mark = [this](int left, int top) {
        auto* l = new tk::Label(this, left, top, tk::TickGlyph(), 10, 12);
        l->setFont(tk::TickFont(11));
        l->SetFontColor(tk::kLime);
        l->setAlignment(Qt::AlignCenter);
        l->hide();
        return l;
    };
    Label2 = mark(256, 80);
    Label3 = mark(336, 80);
    Label4 = mark(256, 112);
    Label24 = mark(336, 112);
    Label25 = mark(256, 144);
    Label26 = mark(336, 144);

    auto gauge = [this](int left, int top) {
        auto* g = new tk::Gauge(this, left, top, 65, 17);
        g->hide();
        return g;
    };
    Gauge1 = gauge(200, 72);
    Gauge2 = gauge(280, 72);
    Gauge3 = gauge(200, 104);
    Gauge4 = gauge(280, 104);
    Gauge5 = gauge(200, 136);
    Gauge6 = gauge(280, 136);

    Button4 = new tk::Button(this, 208, 168, 49, 17, QStringLiteral("Sortieren"));
    Button5 = new tk::Button(this, 288, 168, 49, 17, QStringLiteral("Sortieren"));
    Button2 = new tk::Button(this, 360, 96, 49, 17, QStringLiteral("Löschen"));
    Button1 = new tk::Button(this, 16, 176, 65, 17, QStringLiteral("Daten lesen"));
    Button8 = new tk::Button(this, 104, 176, 73, 17, QStringLiteral("Daten sichern"));
    Label23 = new tk::Label(this, 16, 200, QString());
    Label16 = new tk::Label(this, 16, 216, QString());
    Button7 = new tk::Button(this, 104, 216, 73, 17, QStringLiteral("Top1k sichern"));
    Image1 = new tk::Image(this, 192, 200, 105, 41, QStringLiteral(":/kalvimo/decor.jpg"));
    Image1->SetDrawing(DrawDecor, kDecorDesignSize);
    Edit1 = new tk::Edit(this, 312, 200, 73, 21, QStringLiteral("5000"));
    Label20 = new tk::Label(this, 392, 204, QStringLiteral("Mpts"));
    Btn_genResults = new tk::Button(this, 312, 224, 49, 17, QStringLiteral("results.txt"));
    Button9 = new tk::Button(this, 368, 224, 49, 17, QStringLiteral("Rechner"));
    Label21 = new tk::Label(this, 368, 136, QStringLiteral("[QX]"));
    Label21->setFont(tk::SerifFont(21, true));
    Label21->adjustSize();
    Label22 = new tk::Label(this, 371, 160, QStringLiteral("Join us!"));

    Panel1 = new tk::Panel(this, 0, 248, 425, 9, QString(), panelColor);
    Panel3 = new tk::Panel(this, 0, 264, 425, 17, QStringLiteral("Kalvimo – Ergebnisse zählen, ordnen, hochladen"),
                           panelColor);

    for (tk::Button* b : {Button2, Button4, Button5, Button7, Button8, Button9, Btn_genResults})
        b->setEnabled(false);
    Button3->raise();
    CreateToolTips();
}

void TForm1::CreateToolTips()
{
    // "Daten lesen", "Daten sichern" and the three rows name their folders;
    // ShowFolders sets them.
    Button6->setToolTip(QStringLiteral("Verkleinert alle Fenster von Kalvimo."));
    Button3->setToolTip(QStringLiteral("Beendet Kalvimo und schreibt die Einstellungen nach mervo.rc; "
                                       "nicht gesicherte Änderungen werden vorher erfragt."));
    Btn_Options->setToolTip(
        QStringLiteral("Öffnet die Optionen: Ordner, Erscheinungsbild, Farben und Fenster-Position."));
    Btn_Help->setToolTip(QStringLiteral("Zeigt den Hinweis zur Hilfe; jeder Knopf und jedes Feld erklärt sich, "
                                        "wenn die Maus darauf ruht."));
    Button4->setToolTip(QStringLiteral("Sortiert die angekreuzten Tabellen nach Muon-%, das beste zuerst, "
                                       "und zählt dabei die doppelten Results in results.dat."));
    Button5->setToolTip(QStringLiteral("Sortiert die angekreuzten Tabellen nach Punkten, die meisten zuerst, "
                                       "und zählt dabei die doppelten Results in results.dat."));
    Button2->setToolTip(QStringLiteral("Nimmt bis zu 250 doppelte Results aus results.dat und hängt sie an "
                                       "results.dup im Arbeitsordner an."));
    Button7->setToolTip(QStringLiteral("Schreibt die 1000 besten Results von results.dat nach Muon-% "
                                       "in top1k.dat im Arbeitsordner."));
    Edit1->setToolTip(QStringLiteral("Die Zielgröße der nächsten Upload-Menge in Mpts, mit höchstens einer "
                                     "Nachkommastelle."));
    Btn_genResults->setToolTip(QStringLiteral("Schüttet results.txt in den Bunker und nimmt eine neue Upload-Menge "
                                              "der Zielgröße als results.txt heraus; geschrieben wird erst mit "
                                              "„Daten sichern“."));
    Button9->setToolTip(QStringLiteral("Öffnet den Rechner, der die eigenen Summen mit der Statistik-Seite abgleicht "
                                       "und die nächste results.txt bemisst."));

    struct RowTips {
        const char* file;
        tk::Label *count, *best, *points, *percentMark, *pointsMark;
    };
    for (const RowTips& r : {RowTips{"results.dat", Label9, Label10, Label11, Label2, Label3},
                             RowTips{"results.txt", Label13, Label14, Label15, Label4, Label24},
                             RowTips{"bunker.rst", Label17, Label18, Label19, Label25, Label26}}) {
        const QString file = QString::fromUtf8(r.file);
        // The figures also open the row's results window.
        const QString open = QStringLiteral("\nDoppelklick: Results ansehen; rechte Maustaste: weitere Befehle");
        r.count->setToolTip(QStringLiteral("Die Zahl der Results in %1.").arg(file) + open);
        r.best->setToolTip(QStringLiteral("Das beste Muon-% in %1.").arg(file) + open);
        r.points->setToolTip(QStringLiteral("Die Punkte aller Results in %1, in Mpts.").arg(file) + open);
        r.percentMark->setToolTip(QStringLiteral("%1 ist nach Muon-% sortiert.").arg(file));
        r.pointsMark->setToolTip(QStringLiteral("%1 ist nach Punkten sortiert.").arg(file));
    }
    Label12->setToolTip(QStringLiteral("Die doppelten Results in results.dat, gezählt beim Sortieren; "
                                       "„Löschen“ nimmt sie heraus."));
}

void TForm1::WireHandlers()
{
    Button1->OnClick = [this] { Button1Click(); };
    Button4->OnClick = [this] { Button4Click(); };
    Button5->OnClick = [this] { Button5Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button8->OnClick = [this] { Button8Click(); };
    Button7->OnClick = [this] { Button7Click(); };
    Btn_genResults->OnClick = [this] { Btn_genResultsClick(); };
    Edit1->OnKeyPress = [this](tk::KeyChar& key) { Edit1KeyPress(key); };
    Button9->OnClick = [this] { Button9Click(); };
    Btn_Options->OnClick = [this] { Btn_OptionsClick(); };
    Btn_Help->OnClick = [this] { Btn_HelpClick(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button6->OnClick = [this] { Button6Click(); };
    // The exit writes the position from the options window's fields.
    Panel2->OnWindowMoved = [this] {
        if (form2_)
            form2_->ShowMainPosition();
    };
}

std::array<tk::Button*, CommandCount> TForm1::CommandButtons() const
{
    return {Button1, Button2, Button4, Button5, Button7, Button8, Button9, Btn_genResults};
}

void TForm1::SaveAndDisableCommands()
{
    const auto buttons = CommandButtons();
    for (size_t k = 0; k < buttons.size(); ++k)
        commandEnabled_[k] = buttons[k]->isEnabled();
    for (tk::Button* b : buttons)
        b->setEnabled(false);
    HoldResults();
}

void TForm1::RestoreCommands()
{
    const auto buttons = CommandButtons();
    for (size_t k = 0; k < buttons.size(); ++k)
        buttons[k]->setEnabled(commandEnabled_[k]);
    ShowResultsAnew();
}

void TForm1::ClearStatus()
{
    Label23->SetCaption(QString());
    Label23->setToolTip(QString());
    Label16->SetCaption(QString());
}

void TForm1::ShowNotice(const Notice& notice)
{
    if (notice.shown == Notice::Shown::Message)
        tk::Application::Boxes().ShowMessage(tk::Q(notice.BoxText()));
    else
        tk::Application::Boxes().MessageBox(this, tk::Q(notice.BoxText()), QStringLiteral("Fehler"),
                                            tk::MsgIcon::Error);
}

void TForm1::ShowDone(const QStringList& done)
{
    if (done.isEmpty())
        return;
    Label23->SetFontColor(tk::kGreen);
    if (done.size() == 1) {
        Label23->SetCaption(done.front());
        return;
    }
    Label23->SetCaption(QStringLiteral("%1 Dateien gesichert").arg(done.size()));
    Label23->setToolTip(done.join(QLatin1Char('\n')));
}

void TForm1::RunCommand(const std::function<void()>& body)
{
    const int errorsBefore = tk::ErrorBoxesShown();
    ++commandsRunning_;
    try {
        body();
    } catch (...) {
        --commandsRunning_;
        // The error is reported next; a close asked for meanwhile is dropped.
        closeAsked_ = false;
        throw;
    }
    --commandsRunning_;
    if (closeAsked_ && commandsRunning_ == 0) {
        closeAsked_ = false;
        // A command that showed an error has failed, even when it caught
        // the error itself: the user reads it and closes again.
        if (tk::ErrorBoxesShown() == errorsBefore)
            close();
    }
}

QStringList TForm1::UnsavedFiles(bool forRead)
{
    QStringList files;
    for (int index = RowDat; index <= RowBunker; ++index) {
        const Row row = RowAt(index);
        if (!row.data.Unsaved)
            continue;
        if (forRead && (!row.box->Checked() || !tk::FileExists(tk::Q(run_.Settings.SourceDir) + row.file)))
            continue;
        files << row.file;
    }
    return files;
}

bool TForm1::MayDropUnsaved(const QStringList& files, const QString& question)
{
    if (files.isEmpty())
        return true;
    const QString text =
        QStringLiteral("Nicht gesicherte Änderungen in %1.\r\n%2").arg(files.join(QStringLiteral(", ")), question);
    return tk::Application::Boxes().Ask(this, text, tk::Application::Title());
}

void TForm1::Btn_HelpClick()
{
    tk::Application::Boxes().MessageBox(this, QStringLiteral("Wenn jemand mag, kann er gern eine entwerfen"),
                                        QStringLiteral("Hilfe"), tk::MsgIcon::Information);
}

void TForm1::Button3Click() { close(); }

void TForm1::Button6Click() { tk::Application::Minimize(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (commandsRunning_ > 0) {
        // The command is inside its loop; it closes the window when it ends.
        closeAsked_ = true;
        return;
    }
    if (closing_)
        return;
    closing_ = true;
    const bool close = [this] {
        if (!MayDropUnsaved(UnsavedFiles(false), QStringLiteral("Beim Beenden gehen sie verloren. Trotzdem beenden?")))
            return false;
        // Ending with the options window open leaves it as well.
        if (form2_ && form2_->isVisible())
            form2_->ReportFieldsKept();
        // A failed write is reported and leaves the old file as it was.
        if (tk::Dispatch([this] { FormClose(); }))
            return true;
        return tk::Application::Boxes().Ask(
            this,
            QStringLiteral("mervo.rc konnte nicht geschrieben werden und bleibt, wie es war.\r\n"
                           "Trotzdem beenden? Die Einstellungen dieser Sitzung werden dann nicht gespeichert."),
            tk::Application::Title());
    }();
    closing_ = false;
    if (!close)
        return;
    event->accept();
    emit Closed();
}
