#include "core/upload/target.h"

#include "core/errors.h"
#include "core/numbers/convert.h"

namespace kalvimo {

std::string TargetBelowZeroMessage(std::string_view shown)
{
    return "Das Ziel '" + std::string(shown) + "' Mpts ist kleiner als 0.";
}

std::string TargetTooLargeMessage(std::string_view shown)
{
    return "Das Ziel '" + std::string(shown) + "' Mpts ist zu groß.";
}

int32_t ParseTarget(std::string_view text)
{
    const double mpts = StrToFloat(text);
    int32_t tenths = 0;
    try {
        tenths = CutToTenths(mpts);
    } catch (const RangeError&) {
        throw RangeError(mpts < 0 ? TargetBelowZeroMessage(text) : TargetTooLargeMessage(text));
    }
    if (tenths < 0)
        throw RangeError(TargetBelowZeroMessage(text));
    return tenths;
}

bool IsTargetFieldText(std::string_view text)
{
    const size_t comma = text.find(',');
    for (size_t k = 0; k < text.size(); ++k)
        if (k != comma && (text[k] < '0' || text[k] > '9'))
            return false;
    return comma == std::string_view::npos || text.size() - comma <= 2;
}

} // namespace kalvimo
