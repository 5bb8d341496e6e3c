#pragma once

#include <QHeaderView>

class QTableView;

namespace kavro::lookup {

// The narrow column left of a data grid's rows: it marks the current row with
// a triangle, as the suite's grids do, instead of numbering the rows.
class RowIndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RowIndicatorHeader(QTableView* view);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QTableView* view_;
};

} // namespace kavro::lookup
