#pragma once
// Figures as the windows show and read them: whole numbers in decimal,
// percentages in the general number format, points as tenths of Mpts shown
// with a comma. The readers throw the core's conversion errors.
#include <QString>
#include <cstdint>

#include "core/numbers/convert.h"
#include "toolkit/text.h"

inline QString WholeText(int64_t value) { return tk::Q(kalvimo::IntToStr(value)); }
inline QString BestText(double best) { return tk::Q(kalvimo::FormatGeneral(best)); }
inline QString TenthsText(int64_t tenths) { return tk::Q(kalvimo::FormatTenths(tenths)); }

inline int32_t WholeOf(const QString& text) { return kalvimo::StrToInt(tk::S(text)); }
inline double DecimalOf(const QString& text) { return kalvimo::StrToFloat(tk::S(text)); }
inline int32_t TenthsOf(const QString& text) { return kalvimo::StrToTenths(tk::S(text)); }
