#pragma once
// Colours as 24-bit integers with red in the low byte (12615935 is red 255,
// green 128, blue 192), as the settings file and the windows store them.
#include <QColor>
#include <cstdint>

namespace tk {

inline QColor FromWinColor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

inline int32_t ToWinColor(const QColor& c)
{
    return static_cast<int32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

constexpr int32_t kRed = 255;
constexpr int32_t kGreen = 0x008000;
constexpr int32_t kLime = 0x00FF00;
constexpr int32_t kBlack = 0;

} // namespace tk
