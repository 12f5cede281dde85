#pragma once
// The errors the core raises. Each carries the message shown to the user; the
// window layer's dispatcher catches them and shows the general error report.
#include <stdexcept>
#include <string>
#include <string_view>

namespace kalvimo {

enum class ErrorKind {
    Convert,  // a text that is not a number
    InOut,    // a file that cannot be opened, read, written or closed
    Range,    // a value or sum that leaves its 32-bit range
    Format,   // a result file line outside the two-line format
    Capacity, // more results than a table holds
    Internal, // a fault of the program itself (an index outside a table)
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    ErrorKind Kind() const noexcept { return kind_; }
    // The name of the error class as the user sees it in some boxes ("EConvertError").
    const char* KindName() const noexcept;

private:
    ErrorKind kind_;
};

class ConvertError : public Error {
public:
    explicit ConvertError(const std::string& message) : Error(ErrorKind::Convert, message) {}
};

class IoError : public Error {
public:
    explicit IoError(const std::string& message) : Error(ErrorKind::InOut, message) {}
};

class RangeError : public Error {
public:
    explicit RangeError(const std::string& message = "Integer-Überlauf") : Error(ErrorKind::Range, message) {}
};

// A result file line outside the two-line format.
class FormatError : public Error {
public:
    explicit FormatError(const std::string& message) : Error(ErrorKind::Format, message) {}
};

// More results than a table holds.
class CapacityError : public Error {
public:
    explicit CapacityError(const std::string& message) : Error(ErrorKind::Capacity, message) {}
};

// A fault of the program, not of the user's data: "Interner Fehler: " and the
// technical detail (an index outside a table).
class InternalError : public Error {
public:
    explicit InternalError(const std::string& detail) : Error(ErrorKind::Internal, "Interner Fehler: " + detail) {}
};

// Text from a file as it goes into a message: control characters and NUL
// bytes shown as escapes (\t, \r, \n, \x00), cut after 80 characters with
// "…". Bytes above 127 are kept (UTF-8 sequences stay whole).
std::string ShownText(std::string_view text);

} // namespace kalvimo
