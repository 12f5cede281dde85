#pragma once
// The errors the core raises. Each carries the message shown to the user; the
// window layer's dispatcher catches them and shows the general error report.
#include <stdexcept>
#include <string>

namespace kalvimo {

enum class ErrorKind {
    Convert,  // a text that is not a number
    InOut,    // a file that cannot be opened, read, written or closed
    Range,    // a value or sum that leaves its 32-bit range
    Format,   // a result file line outside the two-line format
    Capacity, // more results than a table holds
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

} // namespace kalvimo
