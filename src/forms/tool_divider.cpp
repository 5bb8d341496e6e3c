#include "forms/tool_divider.h"

#include <QPainter>

namespace kavro::forms {

TToolDivider::TToolDivider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TToolDivider::paintEvent(QPaintEvent*)
{
    // A dark line with a light one beside it, inset from the button's ends.
    QPainter painter(this);
    const int x = width() / 2 - 1;
    const int inset = std::max(2, height() / 10);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, inset, x, height() - 1 - inset);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, inset, x + 1, height() - 1 - inset);
}

} // namespace kavro::forms
