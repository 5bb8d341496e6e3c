#pragma once

#include <QWidget>

namespace kavro::forms {

// A toolbar button of divider style: no action, an etched vertical line in
// its middle that parts groups of buttons.
class TToolDivider : public QWidget {
    Q_OBJECT
public:
    explicit TToolDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kavro::forms
