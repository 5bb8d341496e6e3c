#pragma once

#include <QToolButton>

#include <functional>

namespace kavro::forms {

// A click-style event: the handler gets the object that raised it.
using TNotifyEvent = std::function<void(QObject* Sender)>;

// Binds a form's handler method as an event, for the design's explicit wiring.
template <class Form>
TNotifyEvent Bind(Form* form, void (Form::*handler)(QObject*))
{
    return [form, handler](QObject* sender) { (form->*handler)(sender); };
}

// Flat toolbar button that never takes the focus. Its click event is a
// replaceable handler (read it, wrap it, put another in front) and runs behind
// the handler guard; its access key clicks it at once.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    TNotifyEvent OnClick;

    // Raises the click event (as a mouse click or the access key does).
    void Click();

protected:
    bool event(QEvent* event) override;
};

} // namespace kavro::forms
