#pragma once
// Links a client dataset to views: a table model with one row per cached
// record and one column per field; lookup combo boxes show a list column and
// give back the key of the chosen row.

#include "platform/data/client_dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace kavro::data {

class DataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    void setDataSet(ClientDataSet* ds);
    ClientDataSet* dataSet() const { return m_dataSet; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Column of a field (case-insensitive); -1 when there is none.
    int columnOf(const QString& fieldName) const;
    // The value of keyField in that row; an invalid QVariant when out of range.
    QVariant keyAt(int row, const QString& keyField) const;
    // First row whose keyField equals key; -1 when none.
    int rowOfKey(const QString& keyField, const QVariant& key) const;

private:
    QPointer<ClientDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
};

} // namespace kavro::data
