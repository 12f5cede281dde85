#pragma once
// The settings file mervo.rc: eleven entries of three lines each (key line,
// value line, empty line), 33 lines with CR LF line ends. Only the value lines
// 2, 5, 8, ..., 32 are looked at; key lines, empty lines and lines after the
// 33rd are never compared with anything.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/settings_values.h"

namespace kalvimo {

inline constexpr const char* kSettingsFileName = "mervo.rc";
constexpr int kSettingsFileLines = 33;

// Plain message after a file of fewer than 33 lines was deleted.
inline constexpr const char* kSettingsTooShortMessage = "mervo.rc ist ungültig, und wird auf Standard zurückgesetzt";
// Last part of the error box text after a value line that does not convert.
inline constexpr const char* kSettingsConvertFailedTail = "mervo.rc ist ungültig, Optionen werden zurückgesetzt";

enum class SettingsOutcome {
    Missing,       // no file: defaults, no message
    TooShort,      // fewer than 33 lines: the file is deleted, plain message, defaults
    ConvertFailed, // a value line did not convert: error box, defaults but position and folders
    Loaded,        // every value taken
};

struct SettingsReadResult {
    SettingsOutcome Outcome = SettingsOutcome::Missing;
    // TooShort: kSettingsTooShortMessage, for a plain message box.
    // ConvertFailed: "EConvertError" CR LF <conversion message> CR LF CR LF
    // kSettingsConvertFailedTail, for the main window's error box ("Fehler").
    // Missing, Loaded: empty.
    std::string Message;
    // The main window's left and top edge, each present only when it was
    // taken from the file. Not range-checked.
    std::optional<int32_t> Left;
    std::optional<int32_t> Top;
    SettingsValues Values;
};

// Takes the values from the bytes of an existing settings file. Lines end with
// CR LF, a lone LF or a lone CR; a last line without line end counts when it
// is not empty. Outcome is TooShort, ConvertFailed or Loaded, never Missing.
// The values are taken in file order, each converted as it is taken; the first
// line that does not convert stops the taking. Values outside the 32-bit range,
// also a points line whose tenths leave it, count as lines that do not convert.
SettingsReadResult ParseSettings(std::string_view bytes);

// Start-up read of the settings file at path (normally kSettingsFileName in the
// working folder): Missing when there is no file; otherwise the file is read to
// its end and parsed as ParseSettings does, and a TooShort file is deleted
// (a failed deletion is ignored). A folder value written by hand without its
// separator ("dest" for "dest/") gets it here when it names an existing folder
// (relative to the working folder), so that file names are put into the
// folder and not beside it; a value that names no folder stays as it is.
// Showing the message is left to the caller.
// Throws IoError when the file exists but cannot be opened or read; the caller
// then keeps the values from before start-up and runs no style step.
SettingsReadResult ReadSettingsFile(const std::string& path);

// What the exit writes. Position, style and colours come from the options
// window's fields; the texts go into the file character for character.
struct SettingsFileFields {
    std::string PosX;            // X field text
    std::string PosY;            // Y field text
    int32_t StyleIndex = 0;      // index of the style choice, -1 for none
    std::string PanelColor;      // panel colour field text
    std::string BackgroundColor; // background colour field text
    std::string SourceDir;
    std::string DestDir;
    int32_t ExternResults = 0;
    int32_t ExternPoints = 0; // tenths of Mpts
    int32_t ServerResults = 0;
    int32_t ServerPoints = 0; // tenths of Mpts
};

// Whether the reader takes text back as a whole number: decimal digits with
// an optional minus sign or "$" and hexadecimal digits, within int32.
bool IsWholeNumberText(std::string_view text);

// The value line written for a whole-number field of the options window
// (position or colour): the text as typed when the reader takes it back, a
// "$" hexadecimal number included; otherwise the value in effect, in decimal.
// A file written this way always reads back without a conversion failure.
std::string WholeFieldValueLine(std::string_view text, int32_t inEffect);

// The 33 lines of the file, CR LF after every line (the bytes end with
// CR LF CR LF). Numbers in decimal, points as Mpts with a comma and one
// decimal digit only when the tenths digit is not zero.
std::string BuildSettingsFile(const SettingsFileFields& fields);

struct ServerFigures {
    int32_t Results = 0;
    int32_t Points = 0; // tenths of Mpts
    friend bool operator==(const ServerFigures&, const ServerFigures&) = default;
};

// The exit's addition when the calculator's "Ja" is ticked: adds the results.txt
// figures shown in the main window (countText a whole number, pointsText a
// decimal number with a comma, taken as tenths rounded half to even) to the web
// site's figures. All or nothing: either both new values are returned or an
// error is thrown (ConvertError for a text that is not a number, RangeError for
// a sum or tenths outside int32).
ServerFigures AddShownTxtFigures(int32_t serverResults, int32_t serverPoints, std::string_view countText,
                                 std::string_view pointsText);

} // namespace kalvimo
