#pragma once
// The window border a style asks for, as the window layer knows it.
#include "core/settings/styles.h"
#include "toolkit/form.h"

inline tk::BorderStyle ToBorder(kalvimo::WindowBorder border)
{
    return border == kalvimo::WindowBorder::SingleFixed ? tk::BorderStyle::Single : tk::BorderStyle::None;
}
