/*
 * Runs SQL through a Qt SQL driver: prepares the text, binds every parameter under each of its
 * spellings, executes, and when `fetch` is set fills a ResultTable. Each column's type comes from
 * the driver's field metadata, read as a declared type and then passed through the connection's
 * type mapping. Each failure throws DataError naming the statement's first line.
 */
#include "platform/data/engines/qt/qt_sql_engine.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kavro::data {

namespace {

using engine_detail::firstLine;
using engine_detail::Storage;

// Reads a field's metadata as a declared type: a Double of length 10 and precision 2 gives
// {dtFmtBCD, 10, 2}, of length 10 and precision 0 gives {dtBCD, 10, 0}, and with neither gives
// {dtFmtBCD, 0, 0}; unlisted types give an empty DeclaredType.
DeclaredType qtDeclaredType(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return {dtDateTime, 0, 0};
    case QMetaType::Double:
        if (f.precision() > 0)
            return {dtFmtBCD, f.length(), f.precision()};
        return f.length() > 0 ? DeclaredType{dtBCD, f.length(), 0} : DeclaredType{dtFmtBCD, 0, 0};
    case QMetaType::Int:
    case QMetaType::LongLong:
        return {dtBCD, f.length(), 0};
    case QMetaType::QString:
        return {dtWideString, f.length(), 0};
    case QMetaType::QByteArray:
        return {dtBlob, f.length(), 0};
    default:
        return {};
    }
}

} // namespace

QtSqlEngine::QtSqlEngine(QSqlDatabase db, const Connection& connection) : m_db(std::move(db)), m_connection(connection)
{
}

int QtSqlEngine::run(const QString& text, const QueryParams& params, bool fetch, ResultTable& out)
{
    QSqlQuery q(m_db);
    // Rows are read once, in order, so the driver need not keep those already read.
    q.setForwardOnly(true);
    if (!q.prepare(text))
        throw DataError(q.lastError().text(), firstLine(text));
    for (const QueryParam& p : params) {
        if (!p.assigned)
            throw DataError(QStringLiteral("Parameter '%1' has no value").arg(p.name), firstLine(text));
        // One value goes to every spelling, so each place the text names the parameter receives
        // it.
        for (const QString& spelled : p.spellings)
            q.bindValue(u':' + spelled, p.value);
    }
    if (!q.exec())
        throw DataError(q.lastError().text(), firstLine(text));
    const int rowsAffected = q.numRowsAffected();
    if (!fetch)
        return rowsAffected;
    const QSqlRecord rec = q.record();
    const int nc = rec.count();
    out.columns.resize(size_t(nc));
    std::vector<Storage> storage(static_cast<size_t>(nc), Storage::Auto);
    for (int i = 0; i < nc; ++i) {
        Column& col = out.columns[size_t(i)];
        col.name = rec.fieldName(i).toUpper();
        col.source = qtDeclaredType(rec.field(i));
        col.type = mapType(col.source.type, col.source.precision, col.source.scale, m_connection.typeMapping());
        storage[size_t(i)] = engine_detail::storageFor(col.type);
    }
    // Runs once all names are upper-cased, so names that differ only in case also count as
    // duplicates.
    engine_detail::uniqueNames(out.columns);
    int rows = 0;
    while (q.next()) {
        for (int i = 0; i < nc; ++i) {
            const QVariant v = q.value(i);
            // A NULL becomes a default-constructed cell, whatever the column's storage.
            if (v.isNull())
                out.cells.emplace_back();
            else if (storage[size_t(i)] == Storage::Double)
                out.cells.push_back(Cell::ofDouble(v.toDouble()));
            else
                out.cells.push_back(out.cellOf(v, i));
        }
        ++rows;
    }
    // An error while stepping through rows clears the table, so no partial result is left in
    // `out`.
    if (q.lastError().isValid()) {
        out.clear();
        throw DataError(q.lastError().text(), firstLine(text));
    }
    out.rowCount = rows;
    return rowsAffected;
}

} // namespace kavro::data
