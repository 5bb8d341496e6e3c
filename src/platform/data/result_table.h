#pragma once
// The rows of one result, held in memory: column descriptions, a row-major
// block of 16-byte cells and one UTF-8 arena for all texts, so fetching a row
// allocates nothing of its own.

#include "platform/data/type_mapping.h"

#include <QString>
#include <QVariant>
#include <string>
#include <vector>

namespace kavro::data {

struct Column {
    QString name;            // upper-case, made unique with a _1, _2 ... suffix
    QString declaredType;    // as the backend reports it; empty for expressions
    DeclaredType source;     // the declared type read as a source type
    FieldType type = dtUnknown;  // after the connection's type mapping
};

// One stored value. Texts and blobs live in the table's arena.
struct Cell {
    enum Kind : quint8 { Null, Int, Double, Text, Blob };
    struct Span {
        quint32 offset;
        quint32 size;
    };
    union {
        qint64 i;
        double d;
        Span s;
    };
    Kind kind = Null;

    Cell() : i(0) {}
    static Cell ofInt(qint64 v) { Cell c; c.i = v; c.kind = Int; return c; }
    static Cell ofDouble(double v) { Cell c; c.d = v; c.kind = Double; return c; }
};

class ResultTable {
public:
    std::vector<Column> columns;
    std::vector<Cell> cells;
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
    const Cell& cell(int row, int col) const { return cells[size_t(row) * columns.size() + size_t(col)]; }
    Cell& cell(int row, int col) { return cells[size_t(row) * columns.size() + size_t(col)]; }

    // Stores text or blob bytes in the arena.
    Cell textCell(const char* data, size_t size, Cell::Kind kind = Cell::Text);
    const char* bytes(const Cell& c) const { return m_arena.data() + c.s.offset; }
    QString text(const Cell& c) const { return QString::fromUtf8(bytes(c), qsizetype(c.s.size)); }

    // A value in the form a field of that column gives it: null as an invalid
    // QVariant, small integers as int, date-times as QDateTime.
    QVariant variant(const Cell& c, int col) const;
    // The stored form of a value written into a column.
    Cell cellOf(const QVariant& v, int col);

    void reserveArena(size_t bytes) { m_arena.reserve(bytes); }
    // Empties the table. The storage of a result of ordinary size stays for
    // the next one (a query opened once per group fills it again without
    // allocating); a large result's is given back.
    void clear()
    {
        columns.clear();
        if (cells.capacity() > kKeptCells)
            std::vector<Cell>().swap(cells);
        else
            cells.clear();
        if (m_arena.capacity() > kKeptArenaBytes)
            std::string().swap(m_arena);
        else
            m_arena.clear();
        rowCount = 0;
    }

    static constexpr size_t kKeptCells = 64 * 1024;          // 1 MiB of cells
    static constexpr size_t kKeptArenaBytes = 1024 * 1024;

private:
    std::string m_arena;
};

} // namespace kavro::data
