#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>
#include <vector>

namespace kavro::lookup {

// A grid with a fixed set of columns, each bound to a column of a source model
// (or to none). Column 0 can be a check-box column over a field holding 1 or 0;
// a change of mark is handed to onMark, which writes it to the data.
class BoundColumnsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    BoundColumnsModel(int columnCount, QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source);

    // Binds column to a source column; -1 unbinds it.
    void bind(int column, int sourceColumn);
    int binding(int column) const { return bindings_.at(size_t(column)); }
    void unbindAll();

    void setCheckColumn(bool on);
    void setHeaderText(int column, const QString& text);

    std::function<void(int row, bool marked)> onMark;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rebuild();

    QPointer<QAbstractItemModel> source_;
    std::vector<int> bindings_;
    std::vector<QString> headers_;
    std::vector<bool> headerSet_;
    bool checkColumn_ = false;
};

} // namespace kavro::lookup
