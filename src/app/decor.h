#pragma once
// The main window's decoration: the name on a pink-to-purple ground between
// white pennant lines, drawn from shapes in a 470 x 252 design so that it is
// sharp at whatever size and pixel density it is stretched to.
#include <QPainter>
#include <QSize>

inline constexpr QSize kDecorDesignSize(470, 252);

// Draws the decoration into the rectangle (0, 0, 470, 252) of the painter.
void DrawDecor(QPainter& painter);
