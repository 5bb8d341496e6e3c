#include "platform/data/query.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"

namespace kavro::data {

namespace {

const Cell& nullCell()
{
    static const Cell c;
    return c;
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

void scanParams(const QString& sql, QStringList& names, std::vector<QStringList>* spellings)
{
    names.clear();
    if (spellings)
        spellings->clear();
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // '' inside a string is an escaped quote: skipping to the next quote twice does it.
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')
                   && (i == 0 || (!isIdentChar(sql[i - 1]) && sql[i - 1] != u':'))) {
            qsizetype j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QString spelled = sql.mid(i + 1, j - i - 1);
            const QString name = spelled.toUpper();
            qsizetype k = names.indexOf(name);
            if (k < 0) {
                names.append(name);
                if (spellings)
                    spellings->push_back({spelled});
            } else if (spellings && !(*spellings)[size_t(k)].contains(spelled)) {
                (*spellings)[size_t(k)].append(spelled);
            }
            i = j;
        } else {
            ++i;
        }
    }
}

Query::Query(Connection* c) : m_connection(c) {}

Query::~Query() = default;

Connection* Query::connection() const
{
    return m_connection.data();
}

void Query::setConnection(Connection* c)
{
    close();
    m_connection = c;
    m_slot.reset();
}

void Query::setSql(const QString& text)
{
    m_sql = text.split(u'\n');
    for (QString& line : m_sql)
        if (line.endsWith(u'\r'))
            line.chop(1);
}

void Query::insertSql(int i, const QString& line)
{
    if (i < 0 || i > m_sql.size())
        throw DataError(QStringLiteral("SQL line index %1 out of bounds (0..%2)").arg(i).arg(m_sql.size()));
    m_sql.insert(i, line);
}

void Query::removeSql(int i)
{
    if (i < 0 || i >= m_sql.size())
        throw DataError(QStringLiteral("SQL line index %1 out of bounds (0..%2)").arg(i).arg(m_sql.size() - 1));
    m_sql.removeAt(i);
}

QString Query::sqlLine(int i) const
{
    if (i < 0 || i >= m_sql.size())
        throw DataError(QStringLiteral("SQL line index %1 out of bounds (0..%2)").arg(i).arg(m_sql.size() - 1));
    return m_sql[i];
}

// Parameters are read from the SQL text when it changes; values of names that
// stay in the text are kept.
void Query::refreshParams() const
{
    if (m_sql == m_paramSql)
        return;
    QStringList names;
    std::vector<QStringList> spellings;
    scanParams(sqlText(), names, &spellings);
    std::vector<Param> fresh;
    fresh.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        Param p;
        p.name = names[i];
        p.spellings = spellings[size_t(i)];
        for (const Param& old : m_params)
            if (old.name == p.name) {
                p.value = old.value;
                p.assigned = old.assigned;
                break;
            }
        fresh.push_back(std::move(p));
    }
    m_params = std::move(fresh);
    m_paramSql = m_sql;
}

const Query::Param* Query::findParam(QStringView name) const
{
    refreshParams();
    return findQueryParam(m_params, name);
}

Query::Param& Query::param(const QString& name)
{
    const Param* p = findParam(name);
    if (!p)
        throw DataError(QStringLiteral("Parameter '%1' not found").arg(name));
    return const_cast<Param&>(*p);
}

QStringList Query::paramNames() const
{
    refreshParams();
    QStringList out;
    out.reserve(qsizetype(m_params.size()));
    for (const Param& p : m_params)
        out.append(p.name);
    return out;
}

bool Query::hasParam(const QString& name) const
{
    return findParam(name) != nullptr;
}

void Query::setParamValue(const QString& name, const QVariant& v)
{
    Param& p = param(name);
    p.value = v.isNull() ? QVariant() : v;
    p.assigned = true;
}

void Query::setParamDouble(const QString& name, double v) { setParamValue(name, v); }
void Query::setParamInteger(const QString& name, int v) { setParamValue(name, v); }
void Query::setParamDate(const QString& name, const QDateTime& v)
{
    setParamValue(name, v.isValid() ? QVariant(v) : QVariant());
}
// A calendar day binds as that day, never as a local time (a day whose local
// midnight a daylight-saving change skips would become 01:00).
void Query::setParamDate(const QString& name, const QDate& v)
{
    setParamValue(name, v.isValid() ? QVariant(v) : QVariant());
}
void Query::setParamString(const QString& name, const QString& v) { setParamValue(name, v); }
void Query::setParamNull(const QString& name) { setParamValue(name, QVariant()); }

QVariant Query::paramValue(const QString& name) const
{
    const Param* p = findParam(name);
    if (!p)
        throw DataError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p->value;
}

Connection& Query::readyConnection()
{
    if (!m_connection)
        throw DataError(QStringLiteral("Query has no connection"));
    // Like the platform's connections, a query connects a closed connection.
    if (!m_connection->connected())
        m_connection->open();
    return *m_connection;
}

void Query::execSQL()
{
    close();
    run(false);
}

void Query::open()
{
    close();
    run(true);
    m_active = true;
    standOnFirst();
}

// The text joined once while the lines stay the same: it is what the engine
// recognises the query's statement by from one run to the next.
const QString& Query::textToRun()
{
    if (!(m_sql == m_textSql)) {
        m_text = m_sql.join(u'\n');
        m_textSql = m_sql;
    }
    return m_text;
}

void Query::run(bool fetch)
{
    Connection& c = readyConnection();
    const QString& text = textToRun();
    if (text.trimmed().isEmpty())
        throw DataError(QStringLiteral("Query has no SQL text"));
    refreshParams();
    m_rowsAffected = 0;
    try {
        m_rowsAffected = c.engine().runKeeping(text, m_params, fetch, m_table, m_slot);
    } catch (const DataError& e) {
        // A failing SET ROLE ... IDENTIFIED BY must not carry the password.
        if (e.message().contains(u"IDENTIFIED", Qt::CaseInsensitive) || text.contains(u"IDENTIFIED", Qt::CaseInsensitive))
            throw DataError(redactSecrets(e.message(), text), redactSecrets(e.statement(), text));
        throw;
    }
}

void Query::close()
{
    m_active = false;
    m_table.clear();
    m_row = 0;
    m_eof = m_bof = true;
}

ResultTable Query::takeResult()
{
    ResultTable t = std::move(m_table);
    m_table = ResultTable{};
    close();
    return t;
}

void Query::standOnFirst()
{
    m_row = 0;
    m_bof = true;
    m_eof = m_table.rowCount == 0;
}

namespace {
[[noreturn]] void notOpen()
{
    throw DataError(QStringLiteral("Cannot perform this operation on a closed query"));
}
} // namespace

void Query::first()
{
    if (!m_active)
        notOpen();
    standOnFirst();
}

void Query::next()
{
    if (!m_active)
        notOpen();
    if (m_row + 1 < m_table.rowCount) {
        ++m_row;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void Query::prior()
{
    if (!m_active)
        notOpen();
    if (m_row > 0 && m_table.rowCount > 0) {
        --m_row;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void Query::last()
{
    if (!m_active)
        notOpen();
    m_row = m_table.rowCount > 0 ? m_table.rowCount - 1 : 0;
    m_eof = true;
    m_bof = m_table.rowCount <= 1;
}

void Query::moveTo(int row)
{
    if (!m_active)
        notOpen();
    if (row < 0 || row >= m_table.rowCount)
        throw DataError(QStringLiteral("Row %1 out of range (the query has %2 rows)").arg(row).arg(m_table.rowCount));
    m_row = row;
    m_bof = row == 0;
    m_eof = false;
}

Field Query::findField(const QString& name) const
{
    const int i = m_table.indexOf(name);
    return i < 0 ? Field() : Field(const_cast<Query*>(this), i);
}

Field Query::fieldByName(const QString& name) const
{
    const int i = m_table.indexOf(name);
    if (i < 0)
        throw DataError(m_active ? QStringLiteral("Field '%1' not found").arg(name)
                                 : QStringLiteral("Field '%1' not found: the query is not open").arg(name));
    return Field(const_cast<Query*>(this), i);
}

Field Query::field(int i) const
{
    if (i < 0 || i >= m_table.columnCount())
        throw DataError(QStringLiteral("Field index %1 out of range (%2 fields)").arg(i).arg(m_table.columnCount()));
    return Field(const_cast<Query*>(this), i);
}

QStringList Query::fieldNames() const
{
    QStringList out;
    out.reserve(qsizetype(m_table.columns.size()));
    for (const Column& c : m_table.columns)
        out.append(c.name);
    return out;
}

const Cell& Query::fieldCell(int col) const
{
    if (!m_active || m_table.rowCount == 0 || col < 0 || col >= m_table.columnCount())
        return nullCell();
    return m_table.cell(m_row, col);
}

void Query::setFieldValueAt(int col, const QVariant&)
{
    throw DataError(QStringLiteral("Field '%1' cannot be modified: a query is read-only").arg(m_table.columns.at(size_t(col)).name));
}

} // namespace kavro::data
