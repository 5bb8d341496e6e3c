#include "forms/speed_button.h"

#include "platform/ui/guard.h"

#include <QEvent>

namespace kavro::forms {

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(this, &QAbstractButton::clicked, this, &TSpeedButton::Click);
}

void TSpeedButton::Click()
{
    if (!OnClick)
        return;
    // Copy first: the handler may rebind the event while it runs.
    const TNotifyEvent handler = OnClick;
    kavro::ui::guarded(window(), [&] { handler(this); });
}

bool TSpeedButton::event(QEvent* event)
{
    // The access key clicks at once, not after QAbstractButton's animated
    // press, so a second key press cannot overtake the first.
    if (event->type() == QEvent::Shortcut) {
        if (isEnabled())
            click();
        return true;
    }
    return QToolButton::event(event);
}

} // namespace kavro::forms
