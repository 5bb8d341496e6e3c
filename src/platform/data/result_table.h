#pragma once
// The rows of one result, held in memory: column descriptions and a row-major
// block of values (one QVariant per cell, no per-row allocation).

#include "platform/data/type_mapping.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace kavro::data {

struct Column {
    QString name;            // upper-case, made unique with a _1, _2 ... suffix
    QString declaredType;    // as the backend reports it; empty for expressions
    DeclaredType source;     // the declared type read as a source type
    FieldType type = dtUnknown;  // after the connection's type mapping
};

struct ResultTable {
    std::vector<Column> columns;
    std::vector<QVariant> cells;
    int rowCount = 0;

    int columnCount() const { return int(columns.size()); }
    // Column of that name without regard to case; -1 when there is none.
    int indexOf(QStringView name) const
    {
        for (size_t i = 0; i < columns.size(); ++i)
            if (QStringView(columns[i].name).compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    const QVariant& cell(int row, int col) const { return cells[size_t(row) * columns.size() + size_t(col)]; }
    QVariant& cell(int row, int col) { return cells[size_t(row) * columns.size() + size_t(col)]; }
    void clear()
    {
        columns.clear();
        cells.clear();
        cells.shrink_to_fit();
        rowCount = 0;
    }
};

} // namespace kavro::data
