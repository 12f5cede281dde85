#include "toolkit/dispatch.h"

#include <exception>
#include <new>

#include "core/errors.h"
#include "toolkit/application.h"
#include "toolkit/text.h"

namespace tk {

namespace {
void Report(const QString& message) noexcept
{
    try {
        Application::Boxes().ShowErrorReport(message);
    } catch (...) {
        // Nothing more can be done for the user here.
    }
}
} // namespace

bool Dispatch(const std::function<void()>& handler) noexcept
{
    try {
        handler();
        return true;
    } catch (const kalvimo::Error& e) {
        Report(Q(e.what()));
    } catch (const std::bad_alloc&) {
        Report(QStringLiteral("Zu wenig Arbeitsspeicher"));
    } catch (const std::exception& e) {
        Report(Q(e.what()));
    } catch (...) {
        Report(QStringLiteral("Unbekannter Fehler"));
    }
    return false;
}

} // namespace tk
