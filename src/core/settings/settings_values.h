#pragma once
// The settings values kept between runs in mervo.rc: the folders, the
// appearance style with its two custom colours and the four reconciliation
// figures of the results calculator. The main window's position is not held
// here; it lives in the window itself.
#include <cstdint>
#include <string>

#include "core/platform/platform.h"

namespace kalvimo {

// The separator that ends a folder value, so that a file name can follow
// it directly: the system's own ("\" on Windows, which takes "/" as well).
constexpr char kFolderSeparator = platform::kSeparator;

constexpr int32_t kDefaultStyleIndex = 1;
constexpr int32_t kDefaultPanelColor = 12615935;      // red 255, green 128, blue 192
constexpr int32_t kDefaultBackgroundColor = 13285322; // red 202, green 183, blue 202

// A default-constructed value is the state before start-up: folders empty,
// every number 0 (StyleIndex 0 as well).
struct SettingsValues {
    std::string SourceDir; // empty: the working folder; the options window and the
                           // read of mervo.rc end a folder with kFolderSeparator
    std::string DestDir;
    int32_t StyleIndex = 0; // 0, 1 or 2; any other number selects no style
    int32_t PanelColor = 0; // Windows colour layout, red in the low byte
    int32_t BackgroundColor = 0;
    int32_t ExternResults = 0;
    int32_t ExternPoints = 0; // tenths of Mpts
    int32_t ServerResults = 0;
    int32_t ServerPoints = 0; // tenths of Mpts

    friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

// Sets style, colours and the four figures to their defaults. The folders are
// left as they are: after a bad value line they keep what was read before it.
inline void ApplySettingsDefaults(SettingsValues& v)
{
    v.StyleIndex = kDefaultStyleIndex;
    v.PanelColor = kDefaultPanelColor;
    v.BackgroundColor = kDefaultBackgroundColor;
    v.ExternResults = 0;
    v.ExternPoints = 0;
    v.ServerResults = 0;
    v.ServerPoints = 0;
}

// The values of a start without a usable settings file: defaults, folders empty.
inline SettingsValues DefaultSettings()
{
    SettingsValues v;
    ApplySettingsDefaults(v);
    return v;
}

} // namespace kalvimo
