#pragma once
// The key filters the windows' number fields share. A filter sees a typed
// character before the field inserts it and replaces a refused one with
// tk::kRejected.
#include <QString>
#include <cstring>

#include "toolkit/controls.h"

// The comma rules look at the whole text, not at the caret: once a comma is
// there a second one is refused, and once a character follows it only
// backspace passes.
inline void ApplyCommaRules(const QString& text, tk::KeyChar& key)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    if (key == U',')
        key = tk::kRejected;
    if (comma + 1 < text.size() && key != tk::kBackspace)
        key = tk::kRejected;
}

// Only backspace, the digits and the characters of extra pass.
inline void PassOnly(tk::KeyChar& key, const char* extra = "")
{
    const bool inExtra =
        key > 0 && key < 128 && key != tk::kRejected && std::strchr(extra, static_cast<char>(key)) != nullptr;
    const bool passes = key == tk::kBackspace || (key >= U'0' && key <= U'9') || inExtra;
    if (!passes)
        key = tk::kRejected;
}

// An Mpts field: "." is typed as ",", the comma rules apply, and backspace,
// "," and the digits pass. So the field takes whole tenths.
inline void FilterMptsKey(const QString& text, tk::KeyChar& key)
{
    if (key == U'.')
        key = U',';
    ApplyCommaRules(text, key);
    PassOnly(key, ",");
}
