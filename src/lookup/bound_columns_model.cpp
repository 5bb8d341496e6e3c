/*
 * A table model that shows a fixed number of columns, each bound to a column of a source model or
 * to none (-1). Headers can be overridden, and column 0 can be a check box. Any structural change
 * in the source becomes a full reset here, and source data changes are widened to whole rows.
 * Check-box clicks are not written to the source; they are passed to onMark.
 */
#include "lookup/bound_columns_model.h"

namespace kavro::lookup {

// The column count is fixed here; every column starts unbound and without a header override.
BoundColumnsModel::BoundColumnsModel(int columnCount, QObject* parent)
    : QAbstractTableModel(parent)
    , bindings_(size_t(columnCount), -1)
    , headers_(size_t(columnCount))
    , headerSet_(size_t(columnCount), false)
{
}

void BoundColumnsModel::setSourceModel(QAbstractItemModel* source)
{
    // The swap happens inside one reset, so views never see rows of the old source mixed with the
    // new one. The old source's connections to this model are removed first.
    beginResetModel();
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        const auto reset = [this] { rebuild(); };
        connect(source_, &QAbstractItemModel::modelReset, this, reset);
        connect(source_, &QAbstractItemModel::layoutChanged, this, reset);
        connect(source_, &QAbstractItemModel::rowsInserted, this, reset);
        connect(source_, &QAbstractItemModel::rowsRemoved, this, reset);
        connect(source_, &QAbstractItemModel::columnsInserted, this, reset);
        connect(source_, &QAbstractItemModel::columnsRemoved, this, reset);
        connect(source_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    // Only rows map one to one with the source. A bound column can show any source
                    // column, so a change anywhere in the source refreshes every column of the
                    // affected rows.
                    emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
                });
    }
    endResetModel();
}

void BoundColumnsModel::rebuild()
{
    // No state to rebuild: data reads the source on every call, so the reset only makes views
    // query again.
    beginResetModel();
    endResetModel();
}

void BoundColumnsModel::bind(int column, int sourceColumn)
{
    // at() throws std::out_of_range for a column outside the fixed count; a sourceColumn of -1
    // unbinds the column.
    bindings_.at(size_t(column)) = sourceColumn;
    // Rebinding drops any header override, so the header falls back to the new source column's own
    // header.
    headerSet_.at(size_t(column)) = false;
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void BoundColumnsModel::unbindAll()
{
    beginResetModel();
    std::fill(bindings_.begin(), bindings_.end(), -1);
    std::fill(headerSet_.begin(), headerSet_.end(), false);
    endResetModel();
}

void BoundColumnsModel::setCheckColumn(bool on)
{
    // No change signal is sent, so views show the new setting only when they next query the model.
    checkColumn_ = on;
}

void BoundColumnsModel::setHeaderText(int column, const QString& text)
{
    headers_.at(size_t(column)) = text;
    // The override stays until bind or unbindAll clears it.
    headerSet_.at(size_t(column)) = true;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int BoundColumnsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !source_ ? 0 : source_->rowCount();
}

int BoundColumnsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(bindings_.size());
}

QVariant BoundColumnsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !source_)
        return {};
    const int sourceColumn = bindings_.at(size_t(index.column()));
    // An unbound column, or one bound beyond the source's current width, shows nothing instead of
    // failing.
    if (sourceColumn < 0 || sourceColumn >= source_->columnCount())
        return {};
    const QModelIndex at = source_->index(index.row(), sourceColumn);
    if (checkColumn_ && index.column() == 0) {
        // Only a value converting to 1 counts as checked; "0", "2" or null all show an unchecked
        // box.
        const bool marked = source_->data(at, Qt::DisplayRole).toInt() == 1;
        if (role == Qt::CheckStateRole)
            return marked ? Qt::Checked : Qt::Unchecked;
        // The stored value is "1" or "0"; the grid shows only the box.
        if (role == Qt::EditRole)
            return marked ? QStringLiteral("1") : QStringLiteral("0");
        // Every other role on the check column returns nothing, so the cell shows only the box.
        return {};
    }
    // The edit role reads the source's display value.
    if (role == Qt::EditRole)
        return source_->data(at, Qt::DisplayRole);
    return source_->data(at, role);
}

bool BoundColumnsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !checkColumn_ || index.column() != 0 || role != Qt::CheckStateRole || !onMark)
        return false;
    // Nothing is stored here and true is returned anyway; the box changes only once the source
    // changes and reports it.
    onMark(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags BoundColumnsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No cell is ever editable; the only user change allowed is toggling the check box.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checkColumn_ && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant BoundColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // An override wins even when the bound source column has its own header.
    if (headerSet_.at(size_t(section)))
        return headers_.at(size_t(section));
    const int sourceColumn = bindings_.at(size_t(section));
    if (!source_ || sourceColumn < 0 || sourceColumn >= source_->columnCount())
        return {};
    return source_->headerData(sourceColumn, Qt::Horizontal, Qt::DisplayRole);
}

} // namespace kavro::lookup
