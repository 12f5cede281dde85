#include "app/title_bar.h"

#include "core/settings/settings_values.h"
#include "toolkit/fonts.h"

TitleBar CreateSideTitleBar(QWidget* form, const QString& panelCaption)
{
    TitleBar bar{};
    bar.panel = new tk::Panel(form, 0, 0, 425, 33, panelCaption, kalvimo::kDefaultPanelColor);
    bar.panel->SetMovesWindow(true);
    bar.title = new tk::Label(bar.panel, 8, 8, QString());
    bar.title->setFont(tk::SansFont(16, true));
    bar.subtitle = new tk::Label(bar.panel, 304, 16, QStringLiteral("für Riza v4.3"));
    bar.minimize = new tk::Button(bar.panel, 392, 0, 17, 17, QStringLiteral("_"));
    bar.minimize->SetBold(true);
    bar.minimize->SetTabStop(false);
    bar.minimize->setEnabled(false);
    bar.close = new tk::Button(bar.panel, 408, 0, 17, 17, QStringLiteral("X"));
    bar.close->SetBold(true);
    bar.close->SetTabStop(false);
    return bar;
}
