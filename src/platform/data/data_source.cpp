/*
 * Presents a client dataset as a flat Qt table model. setDataSet ties the dataset's aboutToReset
 * and reset signals to the model's reset pair, a posted edit to dataChanged for that row, and
 * destruction of the dataset to a reset to empty. Row and column counts are zero while the dataset
 * is missing or inactive, so views show nothing between a close and the next open.
 */
#include "platform/data/data_source.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_error.h"

namespace kavro::data {

DataSource::DataSource(QObject* parent) : QAbstractTableModel(parent) {}

DataSource::~DataSource() = default;

void DataSource::setDataSet(ClientDataSet* ds)
{
    // The whole swap happens inside one reset. The old links are disconnected so that signals from
    // a previous dataset no longer reach this model.
    beginResetModel();
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_dataSet = ds;
    if (ds) {
        m_links << connect(ds, &ClientDataSet::aboutToReset, this, &DataSource::beginResetModel)
                << connect(ds, &ClientDataSet::reset, this, &DataSource::endResetModel)
                << connect(ds, &ClientDataSet::rowChanged, this, [this](int row) {
                       // The change spans the row from its first column to its last.
                       emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                   })
                << connect(ds, &QObject::destroyed, this, [this] {
                       beginResetModel();
                       m_dataSet = nullptr;
                       endResetModel();
                   });
    }
    endResetModel();
}

int DataSource::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->active())
        return 0;
    return m_dataSet->recordCount();
}

int DataSource::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->active())
        return 0;
    return m_dataSet->fieldCount();
}

QVariant DataSource::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataSet || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_dataSet->value(index.row(), index.column());
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataSet || !m_dataSet->active())
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_dataSet->fieldCount()
            ? QVariant(m_dataSet->fieldTable().columns[size_t(section)].name)
            : QVariant();
    // Vertical headers are 1-based record numbers: section 0 shows 1.
    return section + 1;
}

int DataSource::columnOf(const QString& fieldName) const
{
    return m_dataSet && m_dataSet->active() ? m_dataSet->fieldIndex(fieldName) : -1;
}

QVariant DataSource::keyAt(int row, const QString& keyField) const
{
    if (!m_dataSet || !m_dataSet->active())
        return {};
    const int col = m_dataSet->fieldIndex(keyField);
    // An unknown field is an error, while an inactive dataset gives an invalid value.
    if (col < 0)
        throw DataError(QStringLiteral("Field '%1' not found").arg(keyField));
    return m_dataSet->value(row, col);
}

int DataSource::rowOfKey(const QString& keyField, const QVariant& key) const
{
    if (!m_dataSet || !m_dataSet->active())
        return -1;
    return m_dataSet->locate(keyField, key);
}

} // namespace kavro::data
