#pragma once
// Every event handler runs through Dispatch: an error that the handler does
// not catch is shown in the general error report, and no exception reaches
// Qt's event loop.
#include <functional>

namespace tk {

// Runs handler; returns false when it ended with an error (already reported).
bool Dispatch(const std::function<void()>& handler) noexcept;

} // namespace tk
