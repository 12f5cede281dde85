#pragma once
// Conversions between the core's UTF-8 byte strings and Qt's texts.
#include <QString>
#include <string>

namespace tk {

inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline QString Q(const char* s) { return QString::fromUtf8(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

} // namespace tk
