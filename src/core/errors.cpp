#include "core/errors.h"

namespace kalvimo {

const char* Error::KindName() const noexcept
{
    switch (kind_) {
    case ErrorKind::Convert: return "EConvertError";
    case ErrorKind::InOut: return "EInOutError";
    case ErrorKind::Range: return "EIntOverflow";
    case ErrorKind::Format: return "EFormatError";
    case ErrorKind::Capacity: return "ECapacityError";
    case ErrorKind::Internal: return "EInternalError";
    }
    return "Error";
}

std::string ShownText(std::string_view text)
{
    // Characters as they appear: an escape counts with its full length.
    constexpr size_t kShownCharacters = 80;
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char escape[5] = {};
        size_t width = 1;
        if (byte == '\t' || byte == '\r' || byte == '\n') {
            escape[0] = '\\';
            escape[1] = byte == '\t' ? 't' : byte == '\r' ? 'r' : 'n';
            width = 2;
        } else if (byte < 0x20 || byte == 0x7F) {
            escape[0] = '\\';
            escape[1] = 'x';
            escape[2] = kHex[byte >> 4];
            escape[3] = kHex[byte & 15];
            width = 4;
        } else if ((byte & 0xC0) == 0x80) {
            width = 0; // a UTF-8 continuation byte belongs to the character before it
        }
        if (width > 0 && shown + width > kShownCharacters) {
            out += "\xE2\x80\xA6";
            return out;
        }
        shown += width;
        if (escape[0])
            out += escape;
        else
            out += static_cast<char>(byte);
    }
    return out;
}

} // namespace kalvimo
