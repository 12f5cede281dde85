#pragma once
// What a long core operation asks of the program around it: keep the windows
// alive, show a plain message, report progress. Every call may be a no-op; the
// window layer paces ProcessMessages by time, so calling it often is cheap.
#include <string>

namespace kalvimo {

class Host {
public:
    virtual ~Host() = default;
    virtual void ProcessMessages() {}
    // A plain message box (application title as caption, one OK button); returns when closed.
    virtual void ShowMessage(const std::string& /*text*/) {}
    // Progress 0..100 of a ranking; called only when the value changes.
    virtual void SetProgress(int /*percent*/) {}
};

} // namespace kalvimo
