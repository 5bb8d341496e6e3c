/*
 * Runs action handlers so exceptions stop here, showing all but SilentAbort in the installed error
 * box.
 */
#include "platform/ui/guard.h"

#include "platform/ui/message_boxes.h"
#include "platform/ui/silent_abort.h"

#include <QString>

#include <exception>

namespace kavro::ui {
namespace {

// Swallows a failure of the box itself, so guarded can keep its noexcept promise.
void showError(QWidget* owner, const QString& text) noexcept
{
    try {
        messageBoxes().error(owner, text);
    } catch (...) {
        // Nothing sensible is left to do: the box itself failed.
    }
}

} // namespace

bool guarded(QWidget* owner, const std::function<void()>& handler) noexcept
{
    try {
        handler();
        return true;
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        showError(owner, QString::fromUtf8(e.what()));
    } catch (...) {
        showError(owner, QStringLiteral("Erro desconhecido."));
    }
    return false;
}

} // namespace kavro::ui
