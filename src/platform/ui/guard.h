#pragma once

#include <functional>

class QWidget;

namespace kavro::ui {

// Runs a user-action handler so that no exception crosses Qt's event loop:
// a SilentAbort ends it without a word, any other error shows its message in
// the standard error box (parented to owner) and the window stays open.
// Returns true when the handler ran to its end.
bool guarded(QWidget* owner, const std::function<void()>& handler) noexcept;

// Wraps a member handler into a guarded slot for an explicit connect:
//   connect(button, &QAbstractButton::clicked, this, guardedSlot(this, &Form::B_ImprimeClick));
template <class Form>
auto guardedSlot(Form* form, void (Form::*handler)())
{
    return [form, handler] { guarded(form, [form, handler] { (form->*handler)(); }); };
}

} // namespace kavro::ui
