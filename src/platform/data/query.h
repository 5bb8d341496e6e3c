#pragma once
// A query bound to one connection: SQL held as lines, named parameters (":name",
// case-insensitive, one value per name), ExecSQL for statements and blocks, and
// Open, which reads the whole result into memory and stands on its first row.

#include "platform/data/connection.h"
#include "platform/data/engine.h"
#include "platform/data/field.h"
#include "platform/data/result_table.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kavro::data {

class Connection;

class Query : public FieldSource {
public:
    explicit Query(Connection* c = nullptr);
    ~Query() override;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setConnection(Connection* c);
    Connection* connection() const;

    // SQL text as a list of lines.
    QStringList& sql() { return m_sql; }
    const QStringList& sql() const { return m_sql; }
    void setSql(const QString& text);
    QString sqlText() const { return m_sql.join(u'\n'); }
    void clearSql() { m_sql.clear(); }
    void appendSql(const QString& line) { m_sql.append(line); }
    void insertSql(int i, const QString& line);
    void removeSql(int i);
    int sqlCount() const { return int(m_sql.size()); }
    QString sqlLine(int i) const;

    // Parameters named in the SQL text (upper-case, in order of first use).
    QStringList paramNames() const;
    int paramCount() const { return int(paramNames().size()); }
    bool hasParam(const QString& name) const;
    void setParamDouble(const QString& name, double v);
    void setParamInteger(const QString& name, int v);
    void setParamDate(const QString& name, const QDateTime& v);
    void setParamDate(const QString& name, const QDate& v);
    void setParamString(const QString& name, const QString& v);
    void setParamNull(const QString& name);
    // Any of the above by value type (an invalid QVariant is null).
    void setParamValue(const QString& name, const QVariant& v);
    QVariant paramValue(const QString& name) const;

    // Runs the statement or BEGIN ... END block; a block is all or nothing.
    void execSQL();
    int rowsAffected() const { return m_rowsAffected; }

    void open();
    void close();
    bool active() const { return m_active; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void next();
    void prior();
    void last();
    int recordCount() const { return m_table.rowCount; }
    bool isEmpty() const { return m_table.rowCount == 0; }
    // 1-based number of the current record (0 when there is none).
    int recNo() const { return m_active && m_table.rowCount > 0 ? m_row + 1 : 0; }
    // 0-based index of the current row (-1 when there is none).
    int row() const { return m_active && m_table.rowCount > 0 ? m_row : -1; }
    // Stands on the 0-based row.
    void moveTo(int row);

    Field fieldByName(const QString& name) const;
    Field findField(const QString& name) const;   // invalid Field when absent
    Field field(int i) const;
    QStringList fieldNames() const;
    int fieldCount() const { return m_table.columnCount(); }

    // The result of the last open, for datasets that keep their own copy.
    const ResultTable& result() const { return m_table; }
    // Moves the result out and closes the query.
    ResultTable takeResult();

    // FieldSource
    const ResultTable& fieldTable() const override { return m_table; }
    const Cell& fieldCell(int col) const override;
    void setFieldValueAt(int col, const QVariant& v) override;

private:
    using Param = QueryParam;

    Connection& readyConnection();
    void refreshParams() const;
    Param& param(const QString& name);
    const Param* findParam(QStringView upperName) const;
    void run(bool fetch);
    const QString& textToRun();
    void standOnFirst();

    QPointer<Connection> m_connection;
    QStringList m_sql;
    QStringList m_textSql;                 // the lines m_text was joined from
    QString m_text;
    StatementSlot m_slot;                  // the engine's, kept between runs
    mutable QStringList m_paramSql;        // the text m_params was read from
    mutable QueryParams m_params;
    ResultTable m_table;
    int m_row = 0;
    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_rowsAffected = 0;
};

// Parameter names (":name") of an Oracle text, upper-case, in order of first
// use, each once; strings, quoted names and comments are skipped. The second
// list gives each name's spellings as written.
void scanParams(const QString& sql, QStringList& names, std::vector<QStringList>* spellings = nullptr);

} // namespace kavro::data
