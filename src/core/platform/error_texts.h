#pragma once
// The German texts of errno values, shared by the platform sources; only
// they include this header (the rest of the program asks SystemErrorText).
namespace kalvimo::platform {

// The text of error, or nullptr when it has none of its own.
const char* ErrnoText(int error);

} // namespace kalvimo::platform
