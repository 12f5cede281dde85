// The results calculator: rows I to VII compare the figures counted here with
// the external data and the figures the statistics site credits; the box on
// the right keeps "Gewünschtes Ergeb." equal to the site's points plus the size
// of the next results.txt, and OK hands that size to the main window.
#include "app/Unit3.h"

#include <QScopedValueRollback>
#include <functional>

#include "app/main_window.h"
#include "app/figure_text.h"
#include "app/key_filters.h"
#include "app/title_bar.h"
#include "core/numbers/convert.h"
#include "toolkit/dispatch.h"
#include "toolkit/fonts.h"
#include "toolkit/text.h"

using namespace kalvimo;
using tk::Q;

namespace {

// Far more nested writes than any real exchange needs (one back and forth).
constexpr int kMaxExchangeDepth = 16;

// What a field's key filter does before only its own characters pass.
enum class SignKey { Rejected, Whole, Decimal };
struct KeyRule {
    bool pointIsComma; // "." is typed as ","
    bool commaRules;   // one comma, at most one digit behind it
    SignKey sign;      // "-" toggles the sign of the whole or decimal value
    bool commaPasses;  // "," is among the characters that pass
};

constexpr KeyRule kCountRule{false, false, SignKey::Rejected, false};
constexpr KeyRule kSignedCountRule{false, false, SignKey::Whole, false};
constexpr KeyRule kMptsRule{true, true, SignKey::Rejected, true};
constexpr KeyRule kSignedMptsRule{true, true, SignKey::Decimal, true};

} // namespace

TForm3::TForm3(MainWindow& main) : tk::Form(QStringLiteral("mervo - results calculator")), main_(main)
{
    // Designed with a single frame around a 425 x 281 client area; every
    // opening takes the main window's border and size instead.
    SetBorderStyle(tk::BorderStyle::Single);
    SetWidth(433);
    SetHeight(308);
    setFont(tk::SansFont(11));
    CreateControls();
    WireHandlers();
    tk::Dispatch([this] { FormCreate(); });
}

void TForm3::CreateControls()
{
    // Frames first, so that they lie beneath everything else.
    Bevel1 = new tk::Bevel(this, 8, 40, 289, 233);
    Bevel8 = new tk::Bevel(this, 304, 40, 113, 161);
    Bevel2 = new tk::Bevel(this, 16, 72, 273, 65);
    Bevel3 = new tk::Bevel(this, 16, 136, 273, 49);
    Bevel4 = new tk::Bevel(this, 16, 192, 129, 49);
    Bevel6 = new tk::Bevel(this, 144, 192, 145, 49);
    Bevel7 = new tk::Bevel(this, 144, 48, 65, 193);
    Bevel5 = new tk::Bevel(this, 208, 48, 81, 193);

    const TitleBar bar = CreateSideTitleBar(this, QStringLiteral("Panel2"));
    Panel2 = bar.panel;
    Label2 = bar.title;
    Label31 = bar.subtitle;
    Button6 = bar.minimize;
    Button3 = bar.close;

    Label14 = new tk::Label(this, 152, 56, QStringLiteral("Anz. Res."));
    Label15 = new tk::Label(this, 216, 56, QStringLiteral("Punkte (Mpts)"));
    Label30 =
        new tk::Label(this, 16, 248, QStringLiteral("Sind alle Daten vollständig, dann sollte Gl. VII 0 ergeben."));

    // The rows: numeral at 24, caption at 40, count at 152, points at 216.
    auto label = [this](int left, int top, const char* caption) {
        return new tk::Label(this, left, top, QString::fromUtf8(caption));
    };
    Label8 = label(24, 80, "I");
    Label1 = label(40, 80, "results.dat");
    Label16 = label(152, 80, "0");
    Label17 = label(216, 80, "0");
    Label9 = label(24, 96, "II");
    Label3 = label(40, 96, "results.txt+bunker.rst");
    Label18 = label(152, 96, "0");
    Label19 = label(216, 96, "0");
    Label10 = label(24, 112, "III");
    Label4 = label(40, 112, "Externe Daten");
    Edit1 = new tk::Edit(this, 152, 112, 49, 21, QString());
    Edit2 = new tk::Edit(this, 216, 112, 65, 21, QString());
    Label26 = label(24, 144, "IV");
    Label6 = label(40, 144, "Differenz I-II");
    Label20 = label(152, 144, "0");
    Label21 = label(216, 144, "0");
    Label11 = label(24, 160, "V");
    Label27 = label(40, 160, "Summe III+IV");
    Label22 = label(152, 160, "0");
    Label23 = label(216, 160, "0");
    Label12 = label(24, 200, "VI");
    Label5 = label(40, 200, "Velastro");
    Edit3 = new tk::Edit(this, 152, 200, 49, 21, QString());
    Edit4 = new tk::Edit(this, 216, 200, 65, 21, QString());
    Label13 = label(24, 224, "VII");
    Label7 = label(40, 224, "Differenz V-VI");
    Label24 = label(152, 224, "0");
    Label25 = label(216, 224, "0");

    // The box on the right.
    Label28 = label(312, 48, "Gewünschtes Ergeb.");
    Edit5 = new tk::Edit(this, 312, 64, 65, 21, QString());
    Label32 = label(384, 64, "Mpts");
    Label29 = label(312, 96, "Größe der results.txt");
    Edit6 = new tk::Edit(this, 312, 112, 65, 21, QString());
    Label33 = label(384, 112, "Mpts");
    Label34 = label(312, 144, "Bei Programmende");
    Label35 = label(312, 160, "zu Gl. VI addieren?");
    CheckBox1 = new tk::CheckBox(this, 312, 176, 97, 17, QStringLiteral("Ja"), false);

    BitBtn2 = new tk::BitBtn(this, 304, 256, 73, 17, QStringLiteral("Abbrechen"), tk::BitBtn::Glyph::Cancel);
    BitBtn1 = new tk::BitBtn(this, 376, 256, 41, 17, QStringLiteral("OK"), tk::BitBtn::Glyph::Ok);
    SetDefaultButton(BitBtn1);
    SetCancelButton(BitBtn2);
    CreateToolTips();
}

void TForm3::CreateToolTips()
{
    Button6->setToolTip(QStringLiteral("Verkleinern geht nur im Hauptfenster."));
    Button3->setToolTip(QStringLiteral("Schließt den Rechner, ohne die Zahlen zu übernehmen."));
    Label16->setToolTip(QStringLiteral("Gl. I: die Zahl der Results in results.dat."));
    Label17->setToolTip(QStringLiteral("Gl. I: die Punkte von results.dat in Mpts."));
    Label18->setToolTip(QStringLiteral("Gl. II: die Zahl der Results in results.txt und bunker.rst zusammen."));
    Label19->setToolTip(QStringLiteral("Gl. II: die Punkte von results.txt und bunker.rst zusammen, in Mpts."));
    Edit1->setToolTip(QStringLiteral("Gl. III: Results aus anderen Quellen, die die Statistik-Seite mitzählt; "
                                     "„-“ kehrt das Vorzeichen um."));
    Edit2->setToolTip(QStringLiteral("Gl. III: Punkte aus anderen Quellen in Mpts, die die Statistik-Seite mitzählt; "
                                     "„-“ kehrt das Vorzeichen um."));
    Label20->setToolTip(QStringLiteral("Gl. IV: die Zahl der Results von Gl. I weniger Gl. II."));
    Label21->setToolTip(QStringLiteral("Gl. IV: die Punkte von Gl. I weniger Gl. II, in Mpts."));
    Label22->setToolTip(QStringLiteral("Gl. V: die Zahl der Results von Gl. III und IV zusammen."));
    Label23->setToolTip(QStringLiteral("Gl. V: die Punkte von Gl. III und IV zusammen, in Mpts."));
    Edit3->setToolTip(QStringLiteral("Gl. VI: die Zahl der Results, die die Statistik-Seite (Velastro) gutschreibt."));
    Edit4->setToolTip(QStringLiteral("Gl. VI: die Punkte in Mpts, die die Statistik-Seite (Velastro) gutschreibt."));
    Label24->setToolTip(QStringLiteral("Gl. VII: die Zahl der Results von Gl. V weniger Gl. VI; 0, wenn alle Daten "
                                       "vollständig sind."));
    Label25->setToolTip(QStringLiteral("Gl. VII: die Punkte von Gl. V weniger Gl. VI; 0, wenn alle Daten "
                                       "vollständig sind."));
    Edit5->setToolTip(QStringLiteral("Die Punkte, die die Statistik-Seite nach dem nächsten Hochladen zeigen soll; "
                                     "die Größe der results.txt folgt."));
    Edit6->setToolTip(QStringLiteral("Die Größe der nächsten results.txt in Mpts; OK gibt sie dem Hauptfenster als "
                                     "Zielgröße."));
    CheckBox1->setToolTip(QStringLiteral("Angekreuzt zählt das Beenden die Results und Punkte von results.txt "
                                         "zu Gl. VI hinzu und schreibt sie nach mervo.rc."));
    BitBtn2->setToolTip(QStringLiteral("Schließt den Rechner, ohne die Zahlen zu übernehmen."));
    BitBtn1->setToolTip(QStringLiteral("Übernimmt Gl. III und VI und gibt die Größe der results.txt dem Hauptfenster "
                                       "als Zielgröße."));
}

void TForm3::WireHandlers()
{
    OnShow = [this] { FormShow(); };
    Button3->OnClick = [this] { Button3Click(); };
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    Edit1->OnKeyPress = [this](tk::KeyChar& key) { Edit1KeyPress(key); };
    Edit2->OnKeyPress = [this](tk::KeyChar& key) { Edit2KeyPress(key); };
    Edit3->OnKeyPress = [this](tk::KeyChar& key) { Edit3KeyPress(key); };
    Edit4->OnKeyPress = [this](tk::KeyChar& key) { Edit4KeyPress(key); };
    Edit5->OnKeyPress = [this](tk::KeyChar& key) { Edit5KeyPress(key); };
    Edit6->OnKeyPress = [this](tk::KeyChar& key) { Edit6KeyPress(key); };
    Edit5->OnChange = [this] { Edit5Change(); };
    Edit6->OnChange = [this] {
        if (!settingTarget_)
            Edit6Change();
    };
}

void TForm3::FormCreate() { Label2->SetCaption(main_.TitleText()); }

bool TForm3::AddAtExit() const { return CheckBox1->Checked(); }

void TForm3::ApplyLook(const WindowLook& look) { ::ApplyLook({this, Button3, Button6, {Panel2}}, look); }

void TForm3::Open()
{
    SetLeft(main_.Left());
    SetTop(main_.Top());
    ApplyLook(main_.Look());
    Show(); // FormShow runs as the window becomes visible
}

void TForm3::FormShow()
{
    // Row I: the results.dat figures as the main window shows them.
    const ShownFigureTexts shown = main_.ShownFigures();
    Label16->SetCaption(shown.DatCount);
    Label17->SetCaption(shown.DatPoints);

    // Row II: results.txt and the bunker together.
    const int32_t c2 = CheckedAdd(WholeOf(shown.TxtCount), WholeOf(shown.BunkerCount));
    const int32_t p2 = RoundToTenths(DecimalOf(shown.BunkerPoints) + DecimalOf(shown.TxtPoints));
    Label18->SetCaption(WholeText(c2));
    Label19->SetCaption(TenthsText(p2));

    // Rows III and VI from the stored figures; the rows below read them back
    // from these texts.
    Edit1->SetText(WholeText(main_.Run().Settings.ExternResults));
    Edit2->SetText(TenthsText(main_.Run().Settings.ExternPoints));
    Edit3->SetText(WholeText(main_.Run().Settings.ServerResults));
    Edit4->SetText(TenthsText(main_.Run().Settings.ServerPoints));

    // Row IV = I - II.
    const int32_t c4 = CheckedSub(WholeOf(Label16->Caption()), c2);
    const int32_t p4 = CheckedSub(TenthsOf(Label17->Caption()), p2);
    Label20->SetCaption(WholeText(c4));
    Label21->SetCaption(TenthsText(p4));

    // Row V = III + IV.
    const int32_t c5 = CheckedAdd(c4, WholeOf(Edit1->Text()));
    const int32_t p5 = CheckedAdd(p4, TenthsOf(Edit2->Text()));
    Label22->SetCaption(WholeText(c5));
    Label23->SetCaption(TenthsText(p5));

    // Row VII = V - VI; the points in 64 bits, so that they stay exact
    // however far apart rows V and VI lie.
    const int32_t c7 = CheckedSub(c5, WholeOf(Edit3->Text()));
    const int64_t p7 = static_cast<int64_t>(p5) - static_cast<int64_t>(TenthsOf(Edit4->Text()));
    Label24->SetCaption(WholeText(c7));
    Label25->SetCaption(TenthsText(p7));

    // The size of the next results.txt is the main window's target. Edit6's
    // rule runs here rather than from its change event, so that an error in
    // it ends the opening with a single report.
    const QString target = main_.TargetText();
    if (Edit6->Text() != target) {
        {
            const QScopedValueRollback<bool> quiet(settingTarget_, true);
            Edit6->SetText(target);
        }
        Edit6Change();
    }

    Edit5->SetText(Q(FormatGeneral(DecimalOf(Edit6->Text()) + DecimalOf(Edit4->Text()))));
}

void TForm3::WritePartner(tk::Edit* partner, const QString& text)
{
    // Each write may start the partner's rule; the exchange ends when a
    // computed text equals the one already there. The depth limit only
    // guards against texts that never settle.
    if (exchangeDepth_ >= kMaxExchangeDepth)
        return;
    const QScopedValueRollback<int> nested(exchangeDepth_, exchangeDepth_ + 1);
    partner->SetText(text);
}

void TForm3::Edit5Change()
{
    if (Edit5->Text().isEmpty() || Edit6->Text().isEmpty())
        return;
    const double size = DecimalOf(Edit5->Text()) - DecimalOf(Edit4->Text());
    WritePartner(Edit6, Q(FormatGeneral(size)));
}

void TForm3::Edit6Change()
{
    if (Edit5->Text().isEmpty() || Edit6->Text().isEmpty())
        return;
    const double total = DecimalOf(Edit4->Text()) + DecimalOf(Edit6->Text());
    WritePartner(Edit5, Q(FormatGeneral(total)));
}

void TForm3::BitBtn1Click()
{
    // Each figure is stored as soon as it converts; a bad field leaves the
    // ones before it stored and the window open.
    main_.Run().Settings.ExternResults = WholeOf(Edit1->Text());
    main_.Run().Settings.ExternPoints = TenthsOf(Edit2->Text());
    main_.Run().Settings.ServerResults = WholeOf(Edit3->Text());
    main_.Run().Settings.ServerPoints = TenthsOf(Edit4->Text());
    main_.SetTargetText(Edit6->Text());
    Hide();
}

void TForm3::BitBtn2Click() { Hide(); }

void TForm3::Button3Click() { Hide(); }

namespace {

void FilterKey(const KeyRule& rule, tk::Edit* edit, tk::KeyChar& key, const std::function<void()>& toggleSign)
{
    if (rule.pointIsComma && key == U'.')
        key = U',';
    if (key == U'-' && rule.sign != SignKey::Rejected)
        toggleSign(); // the "-" itself does not pass below
    else if (rule.commaRules)
        ApplyCommaRules(edit->Text(), key);
    PassOnly(key, rule.commaPasses ? "," : "");
}

} // namespace

void TForm3::ToggleSign(tk::Edit* edit, bool negative)
{
    const QString text = edit->Text();
    edit->SetText(negative ? text.mid(1) : QLatin1Char('-') + text);
}

void TForm3::Edit1KeyPress(tk::KeyChar& key)
{
    FilterKey(kSignedCountRule, Edit1, key, [this] { ToggleSign(Edit1, WholeOf(Edit1->Text()) < 0); });
}

void TForm3::Edit2KeyPress(tk::KeyChar& key)
{
    FilterKey(kSignedMptsRule, Edit2, key, [this] { ToggleSign(Edit2, DecimalOf(Edit2->Text()) < 0); });
}

void TForm3::Edit3KeyPress(tk::KeyChar& key) { FilterKey(kCountRule, Edit3, key, {}); }
void TForm3::Edit4KeyPress(tk::KeyChar& key) { FilterKey(kMptsRule, Edit4, key, {}); }
void TForm3::Edit5KeyPress(tk::KeyChar& key) { FilterKey(kMptsRule, Edit5, key, {}); }
void TForm3::Edit6KeyPress(tk::KeyChar& key) { FilterKey(kMptsRule, Edit6, key, {}); }
