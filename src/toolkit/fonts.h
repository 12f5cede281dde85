#pragma once
// Fonts: the windows name the faces they were designed with; these map them to
// faces installed here, at fixed pixel sizes, so the look is the same everywhere.
#include <QFont>

namespace tk {

inline constexpr const char* kSansFace = "MS Sans Serif";
inline constexpr const char* kSerifFace = "Times New Roman";

// Substitutes installed faces for the design faces and sets the application font.
void InstallFonts();

// The design face at a pixel size.
QFont SansFont(int pixelSize, bool bold = false);
QFont SerifFont(int pixelSize, bool bold = false);
// The face that draws the tick mark.
QFont TickFont(int pixelSize);
// The tick glyph.
QString TickGlyph();

} // namespace tk
