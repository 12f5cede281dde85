#include "app/command_guard.h"

#include <exception>

#include "app/Unit1.h"

CommandGuard::CommandGuard(TForm1& form)
    : form_(form), errorsInFlight_(std::uncaught_exceptions()), focusAtStart_(form.focusWidget())
{
    form_.SaveAndDisableCommands();
    // What the last command left in the status line is over.
    form_.ClearStatus();
    atStart_ = form_.CommandEnabled();
    // Disabling the focused button moves focus on to the next control.
    focusAfterDisabling_ = form_.focusWidget();
}

void CommandGuard::Set(Command command, bool enabled) { form_.CommandEnabled()[command] = enabled; }

CommandGuard::~CommandGuard()
{
    auto& entries = form_.CommandEnabled();
    if (std::uncaught_exceptions() > errorsInFlight_) {
        entries = atStart_;
        form_.ClearStatus();
    } else if (leaveOnly_) {
        entries.fill(false);
        entries[*leaveOnly_] = true;
    }
    form_.RestoreCommands();
    RestoreFocus();
}

void CommandGuard::RestoreFocus()
{
    if (!focusAtStart_ || !focusAtStart_->isEnabled() || !focusAtStart_->isVisibleTo(&form_))
        return;
    // A control the user chose while the command ran keeps the focus.
    if (form_.focusWidget() != focusAfterDisabling_)
        return;
    focusAtStart_->setFocus(Qt::OtherFocusReason);
}
