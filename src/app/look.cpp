#include "app/look.h"

#include "app/border.h"

using namespace kalvimo;

WindowLook LookOf(const StyleRow& row)
{
    return {ToBorder(row.Border), row.TitleButtonsShown, row.WindowColor, row.PanelColor, row.Height, row.Width};
}

WindowLook LookOf(const StyleStep& step)
{
    WindowLook look;
    if (step.Border)
        look.Border = ToBorder(*step.Border);
    look.TitleButtonsShown = step.TitleButtonsShown;
    look.WindowColor = step.WindowColor;
    look.PanelColor = step.PanelColor;
    look.Height = step.Height;
    look.Width = step.Width;
    return look;
}

void ApplyLook(const LookParts& parts, const WindowLook& look)
{
    if (look.Border)
        parts.form->SetBorderStyle(*look.Border);
    if (look.TitleButtonsShown) {
        parts.close->setVisible(*look.TitleButtonsShown);
        parts.minimize->setVisible(*look.TitleButtonsShown);
    }
    if (look.WindowColor)
        parts.form->SetColor(*look.WindowColor);
    if (look.PanelColor)
        for (tk::Panel* p : parts.panels)
            p->SetColor(*look.PanelColor);
    if (look.Height)
        parts.form->SetHeight(*look.Height);
    if (look.Width)
        parts.form->SetWidth(*look.Width);
}
