/*
 * Replaces a table view's vertical header with a fixed-width strip of plain header sections. The
 * section of the view's current row also gets a filled triangle. The constructor installs the
 * header on the view and repaints it whenever the selection model's current row changes.
 * paintSection reads the current index on every paint, so no row state is kept here.
 */
#include "lookup/row_indicator_header.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QTableView>

namespace kavro::lookup {

namespace {
constexpr int kWidth = 12;
}

// The repaint connection is made only if the view already has a selection model when the header is
// built.
RowIndicatorHeader::RowIndicatorHeader(QTableView* view) : QHeaderView(Qt::Vertical, view), view_(view)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    // One line of text per row: a long value is cut, never wrapped.
    setDefaultSectionSize(fontMetrics().height() + 4);
    view->setVerticalHeader(this);
    view->setWordWrap(false);
    if (QItemSelectionModel* selection = view->selectionModel())
        connect(selection, &QItemSelectionModel::currentRowChanged, viewport(), [this] { viewport()->update(); });
}

QSize RowIndicatorHeader::sizeHint() const
{
    // The width is fixed at kWidth, 12 pixels, whatever the row count.
    return {kWidth, QHeaderView::sizeHint().height()};
}

void RowIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    const QModelIndex current = view_->selectionModel() ? view_->selectionModel()->currentIndex() : QModelIndex();
    if (!current.isValid() || current.row() != logicalIndex)
        return;
    // A small solid triangle pointing at the row.
    const QPointF c = QRectF(rect).center();
    // The triangle's half height is capped at 4 pixels. For example, a 20-pixel row gives min(4,
    // 9) = 4 and an 8-pixel row gives 3.
    const double h = std::min(4.0, rect.height() / 2.0 - 1);
    QPainterPath arrow;
    arrow.moveTo(c.x() - h / 2, c.y() - h);
    arrow.lineTo(c.x() + h / 2 + 1, c.y());
    arrow.lineTo(c.x() - h / 2, c.y() + h);
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(arrow, palette().color(QPalette::WindowText));
    painter->restore();
}

} // namespace kavro::lookup
