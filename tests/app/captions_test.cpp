// Every caption fits its control at the layout's sizes: buttons, check boxes,
// radio items, group box titles and the labels that stand in a column or
// have a size of their own, measured with the font each control draws with,
// in every appearance style. ctest runs these once more at twice the scale.
#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Unit2.h"
#include "app/Unit3.h"
#include "window_test_support.h"

namespace {

// Room a caption needs, in logical pixels, with the control's own font.
double Advance(const QWidget* w, const QString& text) { return QFontMetricsF(w->font(), w).horizontalAdvance(text); }
double TextHeight(const QWidget* w)
{
    const QFontMetricsF fm(w->font(), w);
    return fm.ascent() + fm.descent();
}

std::string Name(const QWidget* w, const QString& text)
{
    return tk::S(w->window()->windowTitle() + QStringLiteral(": \"") + text + QLatin1Char('"'));
}

class CaptionsTest : public WindowTest {
protected:
    std::vector<std::string> misfits;

    void Misfit(const QWidget* w, const QString& text, double need, double room, const char* what)
    {
        char buf[96];
        std::snprintf(buf, sizeof buf, " %s needs %.1f, has %.1f", what, need, room);
        misfits.push_back(Name(w, text) + buf);
    }

    void CheckButton(const QPushButton* b)
    {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        opt.features = QStyleOptionButton::None;
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        double need = Advance(b, b->text());
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4; // the picture and its gap beside the caption
        if (need > room.width())
            Misfit(b, b->text(), need, room.width(), "width");
        if (TextHeight(b) > room.height())
            Misfit(b, b->text(), TextHeight(b), room.height(), "height");
    }

    void CheckIndicatorButton(const QAbstractButton* b, QStyle::SubElement contents)
    {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect room = b->style()->subElementRect(contents, &opt, b);
        const double need = Advance(b, b->text());
        if (need > room.width())
            Misfit(b, b->text(), need, room.width(), "width");
        if (TextHeight(b) > b->height())
            Misfit(b, b->text(), TextHeight(b), b->height(), "height");
    }

    void CheckGroupTitle(const QGroupBox* g)
    {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.textAlignment = g->alignment();
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const double need = Advance(g, g->title());
        const double room = g->width() - label.left() - 2;
        if (need > room)
            Misfit(g, g->title(), need, room, "width");
    }

    // A label in a column ends two pixels clear of the frame line at x = line.
    void CheckLabel(const tk::Label* l, int line)
    {
        const double need = Advance(l, l->Caption());
        const double room = line - l->x() - 2;
        if (need > room)
            Misfit(l, l->Caption(), need, room, "width");
    }

    // A label that the layout gives a size fits it.
    void CheckLabelSize(const tk::Label* l, int width, int height)
    {
        const double need = Advance(l, l->Caption());
        if (need > width)
            Misfit(l, l->Caption(), need, width, "width");
        if (TextHeight(l) > height)
            Misfit(l, l->Caption(), TextHeight(l), height, "height");
    }

    // A panel's caption fits inside its raised edges.
    void CheckPanel(const tk::Panel* p)
    {
        if (p->Caption().isEmpty())
            return;
        const double need = Advance(p, p->Caption());
        if (need > p->width() - 2)
            Misfit(p, p->Caption(), need, p->width() - 2, "width");
        if (TextHeight(p) > p->height() - 2)
            Misfit(p, p->Caption(), TextHeight(p), p->height() - 2, "height");
    }

    void CheckAll()
    {
        for (tk::Form* form : std::initializer_list<tk::Form*>{Form1, Form2, Form3}) {
            for (const QPushButton* b : form->findChildren<QPushButton*>())
                CheckButton(b);
            for (const QCheckBox* c : form->findChildren<QCheckBox*>())
                CheckIndicatorButton(c, QStyle::SE_CheckBoxContents);
            for (const QRadioButton* r : form->findChildren<QRadioButton*>())
                CheckIndicatorButton(r, QStyle::SE_RadioButtonContents);
            for (const QGroupBox* g : form->findChildren<QGroupBox*>())
                CheckGroupTitle(g);
            for (const tk::Panel* p : form->findChildren<tk::Panel*>())
                CheckPanel(p);
        }
        // Main window: the labels the layout gives a size, the column heads
        // before the frame lines right of them.
        CheckLabelSize(ControlsOf(Form1).Label1, 248, 20);
        CheckLabelSize(ControlsOf(Form1).Label31, 66, 13);
        CheckLabelSize(ControlsOf(Form1).Label20, 23, 13);
        CheckLabelSize(ControlsOf(Form1).Label21, 42, 24);
        CheckLabelSize(ControlsOf(Form1).Label22, 36, 13);
        CheckLabel(ControlsOf(Form1).Label5, 192);
        CheckLabel(ControlsOf(Form1).Label6, 272);
        CheckLabel(ControlsOf(Form1).Label7, 352);
        CheckLabel(ControlsOf(Form1).Label8, 416);
        CheckLabelSize(ControlsOf(Form2).Label31, 66, 13);
        CheckLabelSize(ControlsOf(Form3).Label31, 66, 13);
        // Calculator: numerals before the captions, captions before the count
        // column's line, the head of each column before the next line, the
        // right-hand box's texts before its frame.
        for (const tk::Label* l :
             {ControlsOf(Form3).Label8, ControlsOf(Form3).Label9, ControlsOf(Form3).Label10, ControlsOf(Form3).Label26,
              ControlsOf(Form3).Label11, ControlsOf(Form3).Label12, ControlsOf(Form3).Label13})
            CheckLabel(l, 40);
        for (const tk::Label* l :
             {ControlsOf(Form3).Label1, ControlsOf(Form3).Label3, ControlsOf(Form3).Label4, ControlsOf(Form3).Label6,
              ControlsOf(Form3).Label27, ControlsOf(Form3).Label5, ControlsOf(Form3).Label7})
            CheckLabel(l, 144);
        CheckLabel(ControlsOf(Form3).Label14, 208);
        CheckLabel(ControlsOf(Form3).Label15, 288);
        CheckLabel(ControlsOf(Form3).Label30, 8 + 289 - 1);
        for (const tk::Label* l : {ControlsOf(Form3).Label28, ControlsOf(Form3).Label29, ControlsOf(Form3).Label34,
                                   ControlsOf(Form3).Label35})
            CheckLabel(l, 304 + 113 - 1);
    }
};

TEST_F(CaptionsTest, EveryCaptionFitsItsControlInEveryStyle)
{
    for (int style : {1, 0, 2, 1}) {
        SCOPED_TRACE("style " + std::to_string(style));
        ControlsOf(Form2).RadioGroup1->SetItemIndex(style);
        Form2->BitBtn1Click();
        misfits.clear();
        CheckAll();
        std::string all;
        for (const std::string& m : misfits)
            all += "\n  " + m;
        EXPECT_TRUE(misfits.empty()) << "scale " << Form1->devicePixelRatioF() << all;
    }
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
}

} // namespace
