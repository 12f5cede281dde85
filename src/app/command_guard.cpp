#include "app/command_guard.h"

#include <exception>

CommandGuard::CommandGuard(GuardedWindow& window)
    : window_(window), widget_(window.Widget()), errorsInFlight_(std::uncaught_exceptions()),
      focusAtStart_(widget_.focusWidget())
{
    window_.SaveAndDisableCommands();
    // What the last command left in the status line is over.
    window_.ClearStatus();
    atStart_ = window_.CommandEnabled();
    // Disabling the focused button moves focus on to the next control.
    focusAfterDisabling_ = widget_.focusWidget();
}

void CommandGuard::Set(Command command, bool enabled) { window_.CommandEnabled()[command] = enabled; }

CommandGuard::~CommandGuard()
{
    auto& entries = window_.CommandEnabled();
    if (std::uncaught_exceptions() > errorsInFlight_) {
        entries = atStart_;
        window_.ClearStatus();
    } else if (leaveOnly_) {
        entries.fill(false);
        entries[*leaveOnly_] = true;
    }
    window_.RestoreCommands();
    RestoreFocus();
}

void CommandGuard::RestoreFocus()
{
    if (!focusAtStart_ || !focusAtStart_->isEnabled() || !focusAtStart_->isVisibleTo(&widget_))
        return;
    // A control the user chose while the command ran keeps the focus.
    if (widget_.focusWidget() != focusAfterDisabling_)
        return;
    focusAtStart_->setFocus(Qt::OtherFocusReason);
}
