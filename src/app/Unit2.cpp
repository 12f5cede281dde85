// The options window: the source and destination folders, the main window's
// position, the appearance style and the two custom colours of style 2.
#include "app/Unit2.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "app/main_window.h"
#include "app/figure_text.h"
#include "app/key_filters.h"
#include "app/title_bar.h"
#include "core/numbers/convert.h"
#include "core/platform/platform.h"
#include "core/settings/settings_file.h"
#include "core/settings/styles.h"
#include "toolkit/application.h"
#include "toolkit/dispatch.h"
#include "toolkit/text.h"

using namespace kalvimo;

namespace {

constexpr int kLastStyle = 2; // "Selbstdefiniert"

// A folder of the settings as its field shows it: without the one separator
// that OK adds again; the working folder where none is set (the system's
// form, without a trailing separator except at the root).
QString FolderFieldText(const std::string& folder)
{
    if (folder.empty())
        return QDir::toNativeSeparators(QDir::currentPath());
    QString text = tk::Q(folder);
    if (folder.size() > 1 && platform::IsSeparator(folder.back()))
        text.chop(1);
    return text;
}

} // namespace

TForm2::TForm2(MainWindow& main) : tk::Form(QStringLiteral("mervo - options")), main_(main)
{
    SetBorderStyle(tk::BorderStyle::None);
    SetClientSize(425, 281);
    SetColor(kDefaultBackgroundColor);
    CreateControls();
    WireHandlers();
    OnClose = [this] { ReportFieldsKept(); }; // the system's close command
    tk::Dispatch([this] { FormCreate(); });
}

void TForm2::CreateControls()
{
    const TitleBar bar = CreateSideTitleBar(this, QString());
    Panel2 = bar.panel;
    Label2 = bar.title;
    Label31 = bar.subtitle;
    Button6 = bar.minimize;
    Button3 = bar.close;

    GroupBox1 = new tk::GroupBox(this, 8, 40, 409, 65, QStringLiteral("Resultsverzeichnisse"));
    // Each folder field ends where its "…" button begins, the button where
    // the field used to end.
    Label1 = new tk::Label(GroupBox1, 8, 23, QStringLiteral("Quelle"));
    Edit1 = new tk::Edit(GroupBox1, 48, 16, 329, 21, QStringLiteral("Edit1"));
    Button1 = new tk::Button(GroupBox1, 380, 16, 21, 20, QStringLiteral("…"));
    Label3 = new tk::Label(GroupBox1, 8, 44, QStringLiteral("Ziel"));
    Edit2 = new tk::Edit(GroupBox1, 48, 36, 329, 21, QStringLiteral("Edit2"));
    Button2 = new tk::Button(GroupBox1, 380, 37, 21, 20, QStringLiteral("…"));

    RadioGroup1 = new tk::RadioGroup(
        this, 8, 112, 153, 89, QStringLiteral("Erscheinungsbild"),
        {QStringLiteral("Standard 1"), QStringLiteral("Standard 2"), QStringLiteral("Selbstdefiniert")});
    RadioGroup1->SetItemIndex(1);

    // The swatches get their colours from the settings each time the window opens.
    GroupBox3 = new tk::GroupBox(this, 8, 208, 153, 65, QStringLiteral("Farbauswahl"));
    Panel1 = new tk::Panel(GroupBox3, 8, 18, 33, 17, QStringLiteral("Panel"), main_.Run().Settings.PanelColor);
    Edit5 = new tk::Edit(GroupBox3, 44, 16, 80, 21, QStringLiteral("Edit5"));
    SpeedButton1 = new tk::SpeedButton(GroupBox3, 128, 18, 16, 17, QStringLiteral("..."));
    Panel3 = new tk::Panel(GroupBox3, 8, 38, 33, 17, QStringLiteral("BG"), main_.Run().Settings.BackgroundColor);
    Edit6 = new tk::Edit(GroupBox3, 44, 36, 80, 21, QStringLiteral("Edit6"));
    SpeedButton2 = new tk::SpeedButton(GroupBox3, 127, 38, 17, 17, QStringLiteral("..."));

    GroupBox2 = new tk::GroupBox(this, 168, 208, 97, 65, QStringLiteral("Fenster-Position"));
    Label4 = new tk::Label(GroupBox2, 8, 22, QStringLiteral("X"));
    Edit3 = new tk::Edit(GroupBox2, 24, 16, 65, 21, QStringLiteral("Edit3"));
    Label5 = new tk::Label(GroupBox2, 8, 42, QStringLiteral("Y"));
    Edit4 = new tk::Edit(GroupBox2, 24, 36, 65, 21, QStringLiteral("Edit4"));

    BitBtn2 = new tk::BitBtn(this, 304, 256, 73, 17, QStringLiteral("Abbrechen"), tk::BitBtn::Glyph::Cancel);
    BitBtn1 = new tk::BitBtn(this, 376, 256, 41, 17, QStringLiteral("OK"), tk::BitBtn::Glyph::Ok);
    SetCancelButton(BitBtn2);
    SetDefaultButton(BitBtn1);
    CreateToolTips();
}

void TForm2::CreateToolTips()
{
    Button6->setToolTip(QStringLiteral("Verkleinern geht nur im Hauptfenster."));
    Button3->setToolTip(QStringLiteral("Schließt die Optionen, ohne Ordner und Erscheinungsbild zu übernehmen."));
    Edit1->setToolTip(QStringLiteral("Der Quellordner, aus dem „Daten lesen“ die Result-Dateien liest."));
    Edit2->setToolTip(QStringLiteral("Der Zielordner, in den „Daten sichern“ die Result-Dateien schreibt."));
    Button1->setToolTip(QStringLiteral("Wählt den Quellordner in einem Ordnerdialog."));
    Button2->setToolTip(QStringLiteral("Wählt den Zielordner in einem Ordnerdialog."));
    RadioGroup1->Item(0)->setToolTip(
        QStringLiteral("Grau, mit dem Rahmen und der Titelleiste des Systems, ohne eigenes X und _."));
    RadioGroup1->Item(1)->setToolTip(QStringLiteral("Rosa Leisten auf Flieder, ohne Rahmen, mit eigenem X und _."));
    RadioGroup1->Item(2)->setToolTip(QStringLiteral("Wie Standard 2, in den beiden Farben der Farbauswahl."));
    Panel1->setToolTip(QStringLiteral("Die Leistenfarbe von „Selbstdefiniert“."));
    Panel3->setToolTip(QStringLiteral("Die Hintergrundfarbe von „Selbstdefiniert“."));
    Edit5->setToolTip(QStringLiteral("Die Leistenfarbe als Zahl, dezimal oder hexadezimal mit $ davor."));
    Edit6->setToolTip(QStringLiteral("Die Hintergrundfarbe als Zahl, dezimal oder hexadezimal mit $ davor."));
    SpeedButton1->setToolTip(QStringLiteral("Wählt die Leistenfarbe im Farbdialog und stellt „Selbstdefiniert“ ein."));
    SpeedButton2->setToolTip(
        QStringLiteral("Wählt die Hintergrundfarbe im Farbdialog und stellt „Selbstdefiniert“ ein."));
    Edit3->setToolTip(QStringLiteral("Der linke Rand des Hauptfensters in Pixeln; OK setzt das Fenster dorthin."));
    Edit4->setToolTip(QStringLiteral("Der obere Rand des Hauptfensters in Pixeln; OK setzt das Fenster dorthin."));
    BitBtn2->setToolTip(QStringLiteral("Schließt die Optionen und lässt Ordner und Erscheinungsbild, wie sie waren."));
    BitBtn1->setToolTip(QStringLiteral("Übernimmt Ordner, Erscheinungsbild und Fenster-Position; "
                                       "beim Beenden kommen sie nach mervo.rc."));
}

void TForm2::WireHandlers()
{
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    SpeedButton2->OnClick = [this] { SpeedButton2Click(); };
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Edit3->OnKeyPress = [this](tk::KeyChar& key) { Edit3KeyPress(key); };
    Edit4->OnKeyPress = [this](tk::KeyChar& key) { Edit4KeyPress(key); };
    Edit5->OnKeyPress = [this](tk::KeyChar& key) { Edit5KeyPress(key); };
    Edit6->OnKeyPress = [this](tk::KeyChar& key) { Edit6KeyPress(key); };
}

void TForm2::FormCreate()
{
    // The folders in effect, so that OK without touching them keeps them.
    Edit1->SetText(FolderFieldText(main_.Run().Settings.SourceDir));
    Edit2->SetText(FolderFieldText(main_.Run().Settings.DestDir));
    Edit3->SetText(WholeText(main_.Left()));
    Edit4->SetText(WholeText(main_.Top()));
    Edit5->SetText(WholeText(main_.Run().Settings.PanelColor));
    Edit6->SetText(WholeText(main_.Run().Settings.BackgroundColor));
    SetStyleChoice(main_.Run().Settings.StyleIndex);
    Label2->SetCaption(main_.TitleText());
}

void TForm2::SetStyleChoice(int32_t styleIndex)
{
    RadioGroup1->SetItemIndex(styleIndex < 0 ? -1 : std::min<int32_t>(styleIndex, kLastStyle));
}

void TForm2::Open()
{
    SetLeft(main_.Left());
    Edit3->SetText(WholeText(main_.Left()));
    SetTop(main_.Top());
    Edit4->SetText(WholeText(main_.Top()));

    // Size, border, title bar colour, window colour and X and _ as the main
    // window has them.
    ApplyLook(main_.Look());

    Panel1->SetColor(main_.Run().Settings.PanelColor);
    Panel3->SetColor(main_.Run().Settings.BackgroundColor);

    SetStyleChoice(main_.Run().Settings.StyleIndex);
    Show();
}

void TForm2::ApplyLook(const WindowLook& look) { ::ApplyLook({this, Button3, Button6, {Panel2}}, look); }

OptionsExitFields TForm2::ExitFields() const
{
    return {Edit3->Text(), Edit4->Text(), RadioGroup1->ItemIndex(), Edit5->Text(), Edit6->Text()};
}

void TForm2::ShowMainPosition()
{
    Edit3->SetText(WholeText(main_.Left()));
    Edit4->SetText(WholeText(main_.Top()));
}

void TForm2::BitBtn1Click()
{
    // A folder that is not there is taken over only when the user says so;
    // "Nein" leaves everything as it was, with the window open.
    if (!MayKeepFolder(Edit1, QStringLiteral("Quellordner")) || !MayKeepFolder(Edit2, QStringLiteral("Zielordner")))
        return;

    const int choice = RadioGroup1->ItemIndex();
    if (const std::optional<StyleRow> row = StyleRowFor(choice, Panel1->Color(), Panel3->Color())) {
        const WindowLook look = LookOf(*row);
        main_.ApplyLook(look);
        ApplyLook(look);
    }

    // The system's separator: "\" on Windows, where a folder typed with "/"
    // (or read from a Linux mervo.rc) works as well.
    main_.Run().Settings.SourceDir = tk::S(Edit1->Text()) + platform::kSeparator;
    main_.Run().Settings.DestDir = tk::S(Edit2->Text()) + platform::kSeparator;
    main_.Run().Settings.StyleIndex = choice;
    main_.ShowFolders();

    // A field that is no whole number ends OK here, with the window still open.
    main_.SetLeft(StrToInt(tk::S(Edit3->Text())));
    main_.SetTop(StrToInt(tk::S(Edit4->Text())));
    Hide();
    ReportFieldsKept();
}

void TForm2::BitBtn2Click()
{
    SetStyleChoice(main_.Run().Settings.StyleIndex);
    Hide();
    ReportFieldsKept();
}

void TForm2::Button3Click()
{
    Hide();
    ReportFieldsKept();
}

void TForm2::ReportFieldsKept()
{
    struct Field {
        const char* name;
        const tk::Edit* edit;
        int32_t inEffect;
    };
    const Field fields[] = {
        {"Fenster-Position X", Edit3, main_.Left()},
        {"Fenster-Position Y", Edit4, main_.Top()},
        {"Farbauswahl Panel", Edit5, main_.Run().Settings.PanelColor},
        {"Farbauswahl BG", Edit6, main_.Run().Settings.BackgroundColor},
    };
    QStringList lines;
    for (const Field& f : fields) {
        const QString text = f.edit->Text();
        if (!IsWholeNumberText(tk::S(text)))
            lines << QStringLiteral("%1: '%2' ist keine gültige Zahl, in mervo.rc wird %3 gespeichert.")
                         .arg(QString::fromUtf8(f.name), text, WholeText(f.inEffect));
    }
    if (!lines.isEmpty())
        tk::Application::Boxes().ShowMessage(lines.join(QStringLiteral("\r\n")));
}

void TForm2::PickColorInto(tk::Panel* swatch, tk::Edit* number)
{
    // The dialog opens on the swatch's colour; closed without a choice, it
    // changes nothing.
    const std::optional<int32_t> picked = tk::Application::Boxes().PickColor(this, swatch->Color());
    if (!picked)
        return;
    swatch->SetColor(*picked);
    number->SetText(WholeText(*picked));
    SetStyleChoice(kLastStyle);
}

bool TForm2::MayKeepFolder(tk::Edit* field, const QString& which)
{
    // The folder as OK sets it, with its separator.
    if (QFileInfo(field->Text() + QDir::separator()).isDir())
        return true;
    if (tk::Application::Boxes().Ask(
            this, QStringLiteral("Den %1 %2 gibt es nicht.\r\nTrotzdem übernehmen?").arg(which, field->Text()),
            tk::Application::Title()))
        return true;
    field->setFocus();
    return false;
}

void TForm2::PickFolderInto(tk::Edit* field, const QString& caption, const std::string& inEffect)
{
    // The chooser opens on the folder the field names when it is there, else
    // on the folder in effect; closed without a choice, it changes nothing.
    const QString typed = field->Text();
    const QString start = QFileInfo(typed).isDir() ? typed : FolderFieldText(inEffect);
    if (const std::optional<QString> picked = tk::Application::Boxes().PickFolder(this, caption, start))
        field->SetText(*picked);
}

void TForm2::Button1Click()
{
    PickFolderInto(Edit1, QStringLiteral("Quellordner wählen"), main_.Run().Settings.SourceDir);
}

void TForm2::Button2Click()
{
    PickFolderInto(Edit2, QStringLiteral("Zielordner wählen"), main_.Run().Settings.DestDir);
}

void TForm2::SpeedButton1Click() { PickColorInto(Panel1, Edit5); }
void TForm2::SpeedButton2Click() { PickColorInto(Panel3, Edit6); }

void TForm2::Edit3KeyPress(tk::KeyChar& key) { PassOnly(key); }
void TForm2::Edit4KeyPress(tk::KeyChar& key) { PassOnly(key); }
void TForm2::Edit5KeyPress(tk::KeyChar& key) { PassOnly(key, "$"); }
void TForm2::Edit6KeyPress(tk::KeyChar& key) { PassOnly(key, "$"); }
