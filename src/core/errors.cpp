#include "errors.h"

namespace kalvimo {

const char* Error::KindName() const noexcept
{
    switch (kind_) {
    case ErrorKind::Convert: return "EConvertError";
    case ErrorKind::InOut: return "EInOutError";
    case ErrorKind::Range: return "EIntOverflow";
    case ErrorKind::Format: return "EFormatError";
    case ErrorKind::Capacity: return "ECapacityError";
    }
    return "Error";
}

} // namespace kalvimo
