/*
 * Keeps a query's result in memory and tracks a cursor row, bof/eof flags and a one-row edit
 * buffer. open takes the whole result from the provider's query, or from its own query, and maps
 * each column to a field definition matched by name. edit copies the current row into the buffer,
 * and reads of that row see the buffer until post writes it back. Navigation first posts any
 * pending edit. Content changes are wrapped in aboutToReset/reset signals, row moves emit
 * currentChanged, and posts emit rowChanged.
 */
#include "platform/data/client_dataset.h"

#include "platform/data/data_error.h"
#include "platform/data/query.h"

namespace kavro::data {

namespace {

const Cell& nullCell()
{
    static const Cell c;
    return c;
}

} // namespace

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}

ClientDataSet::~ClientDataSet() = default;

// A provider takes precedence over the dataset's own query.
Query* ClientDataSet::providerQuery() const
{
    if (m_provider)
        return m_provider->dataSet();
    return m_query;
}

void ClientDataSet::open()
{
    Query* q = providerQuery();
    if (!q)
        throw DataError(QStringLiteral("Client dataset '%1' has no provider").arg(objectName()));
    close();
    q->open();
    ResultTable rows = q->takeResult();   // the query is closed from here on

    emit aboutToReset();
    m_table = std::move(rows);
    // Definitions are matched case-insensitively. A definition declared before open keeps its
    // flags and required setting but takes the column's type. A new column gets a definition with
    // pfInUpdate | pfInWhere that is not required.
    m_columnDef.assign(m_table.columns.size(), -1);
    for (size_t c = 0; c < m_table.columns.size(); ++c) {
        const Column& col = m_table.columns[c];
        int d = defIndex(col.name);
        if (d < 0) {
            m_defs.push_back(FieldDef{col.name, col.type, ProviderFlags(pfInUpdate) | pfInWhere, false});
            d = int(m_defs.size()) - 1;
        }
        m_defs[size_t(d)].type = col.type;
        m_columnDef[c] = d;
    }
    m_state = State::Browse;
    // The cursor starts at row 0 even for an empty result; eof marks that case.
    m_row = 0;
    m_bof = true;
    m_eof = m_table.rowCount == 0;
    emit reset();
    // afterOpen runs after views have reset but before opened is emitted.
    if (afterOpen)
        afterOpen(*this);
    emit opened();
}

void ClientDataSet::close()
{
    // Closing discards any edit that was not posted.
    if (!active())
        return;
    emit aboutToReset();
    m_editBuffer.clear();
    m_table.clear();
    m_columnDef.clear();
    m_state = State::Inactive;
    m_row = 0;
    m_eof = m_bof = true;
    emit reset();
}

void ClientDataSet::checkActive() const
{
    if (!active())
        throw DataError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void ClientDataSet::checkBrowse()
{
    checkActive();
    // Any move therefore posts implicitly, and it throws if a required field is still null.
    if (m_state == State::Edit)
        post();
}

void ClientDataSet::setRow(int row)
{
    const bool moved = row != m_row;
    m_row = row;
    if (moved)
        emit currentChanged(row);
}

void ClientDataSet::first()
{
    checkBrowse();
    setRow(0);
    m_bof = true;
    m_eof = m_table.rowCount == 0;
}

void ClientDataSet::next()
{
    checkBrowse();
    if (m_row + 1 < m_table.rowCount) {
        setRow(m_row + 1);
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior()
{
    checkBrowse();
    if (m_row > 0) {
        setRow(m_row - 1);
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void ClientDataSet::last()
{
    checkBrowse();
    // On an empty table last leaves row 0. bof is true when there are one or no rows.
    setRow(m_table.rowCount > 0 ? m_table.rowCount - 1 : 0);
    m_eof = true;
    m_bof = m_table.rowCount <= 1;
}

void ClientDataSet::moveTo(int row)
{
    checkBrowse();
    // moveTo throws for a row out of range instead of setting eof.
    if (row < 0 || row >= m_table.rowCount)
        throw DataError(QStringLiteral("Row %1 out of range (the dataset has %2 rows)").arg(row).arg(m_table.rowCount));
    setRow(row);
    m_bof = row == 0;
    m_eof = false;
}

ClientDataSet::Bookmark ClientDataSet::bookmark() const
{
    return Bookmark{row()};
}

void ClientDataSet::gotoBookmark(const Bookmark& b)
{
    checkBrowse();
    if (!bookmarkValid(b))
        throw DataError(QStringLiteral("Record not found: the bookmark is not valid"));
    setRow(b.row);
    m_bof = m_eof = false;
}

void ClientDataSet::edit()
{
    checkActive();
    if (m_state == State::Edit)
        return;
    // edit on an active but empty dataset throws rather than creating a row.
    if (m_table.rowCount == 0)
        throw DataError(QStringLiteral("Cannot edit: the dataset is empty"));
    const size_t nc = m_table.columns.size();
    // Cells are stored row-major. For example, with 3 columns, row 2 is cells 6 to 8.
    m_editBuffer.assign(m_table.cells.begin() + ptrdiff_t(size_t(m_row) * nc),
                        m_table.cells.begin() + ptrdiff_t(size_t(m_row + 1) * nc));
    m_state = State::Edit;
}

void ClientDataSet::post()
{
    checkActive();
    if (m_state != State::Edit)
        return;
    // All required fields are checked before anything is written. A failure leaves the table
    // unchanged and the dataset still in edit state.
    for (size_t c = 0; c < m_editBuffer.size(); ++c)
        if (m_defs[size_t(m_columnDef[c])].required && m_editBuffer[c].kind == Cell::Null)
            throw DataError(QStringLiteral("Field '%1' must have a value").arg(m_table.columns[c].name));
    for (size_t c = 0; c < m_editBuffer.size(); ++c)
        m_table.cell(m_row, int(c)) = m_editBuffer[c];
    m_editBuffer.clear();
    m_state = State::Browse;
    emit rowChanged(m_row);
}

void ClientDataSet::cancel()
{
    if (m_state != State::Edit)
        return;
    m_editBuffer.clear();
    m_state = State::Browse;
}

Field ClientDataSet::findField(const QString& name) const
{
    const int i = m_table.indexOf(name);
    // findField returns an empty Field for an unknown name, while fieldByName throws.
    return i < 0 ? Field() : Field(const_cast<ClientDataSet*>(this), i);
}

Field ClientDataSet::fieldByName(const QString& name) const
{
    const int i = m_table.indexOf(name);
    if (i < 0)
        throw DataError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(const_cast<ClientDataSet*>(this), i);
}

Field ClientDataSet::field(int i) const
{
    if (i < 0 || i >= m_table.columnCount())
        throw DataError(QStringLiteral("Field index %1 out of range (%2 fields)").arg(i).arg(m_table.columnCount()));
    return Field(const_cast<ClientDataSet*>(this), i);
}

void ClientDataSet::setFieldValue(const QString& name, const QVariant& v)
{
    fieldByName(name).setValue(v);
}

int ClientDataSet::defIndex(QStringView name) const
{
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (QStringView(m_defs[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

FieldDef& ClientDataSet::fieldDef(const QString& name)
{
    const int d = defIndex(name);
    if (d >= 0)
        return m_defs[size_t(d)];
    // Before open, an unknown name creates an upper-cased definition so flags can be set ahead of
    // time. Once open, it throws.
    if (active())
        throw DataError(QStringLiteral("Field '%1' not found").arg(name));
    m_defs.push_back(FieldDef{name.toUpper(), dtUnknown, ProviderFlags(pfInUpdate) | pfInWhere, false});
    return m_defs.back();
}

FieldDef& ClientDataSet::existingFieldDef(const QString& name)
{
    const int d = defIndex(name);
    // While open, the name must also be a column of the current result, not only a known
    // definition.
    if (d < 0 || (active() && fieldIndex(name) < 0))
        throw DataError(QStringLiteral("Field '%1' not found").arg(name));
    return m_defs[size_t(d)];
}

const FieldDef& ClientDataSet::fieldDefAt(int col) const
{
    if (col < 0 || col >= int(m_columnDef.size()))
        throw DataError(QStringLiteral("Field index %1 out of range (%2 fields)").arg(col).arg(m_columnDef.size()));
    return m_defs[size_t(m_columnDef[size_t(col)])];
}

QStringList ClientDataSet::fieldNames() const
{
    QStringList out;
    out.reserve(qsizetype(m_table.columns.size()));
    for (const Column& c : m_table.columns)
        out.append(c.name);
    return out;
}

QVariant ClientDataSet::value(int row, int col) const
{
    // A closed dataset or an out-of-range cell gives an invalid QVariant instead of throwing.
    if (!active() || row < 0 || row >= m_table.rowCount || col < 0 || col >= m_table.columnCount())
        return {};
    // The current row's pending edits are visible here before post.
    const Cell& c = (m_state == State::Edit && row == m_row) ? m_editBuffer[size_t(col)] : m_table.cell(row, col);
    return m_table.variant(c, col);
}

int ClientDataSet::locate(const QString& keyField, const QVariant& key) const
{
    const int col = m_table.indexOf(keyField);
    if (col < 0)
        throw DataError(QStringLiteral("Field '%1' not found").arg(keyField));
    for (int r = 0; r < m_table.rowCount; ++r) {
        const QVariant v = m_table.variant(m_table.cell(r, col), col);
        // A null key matches only a null value, and a null value never equals a non-null key.
        if (v.isNull() || key.isNull()) {
            if (v.isNull() && key.isNull())
                return r;
            continue;
        }
        if (QVariant::compare(v, key) == QPartialOrdering::Equivalent)
            return r;
    }
    return -1;
}

const Cell& ClientDataSet::fieldCell(int col) const
{
    // With no row to read, a shared static empty cell is returned instead.
    if (!active() || m_table.rowCount == 0 || col < 0 || col >= m_table.columnCount())
        return nullCell();
    if (m_state == State::Edit)
        return m_editBuffer[size_t(col)];
    return m_table.cell(m_row, col);
}

void ClientDataSet::setFieldValueAt(int col, const QVariant& v)
{
    // A value can be set only between edit and post. Otherwise the call throws and names the
    // field.
    if (m_state != State::Edit)
        throw DataError(QStringLiteral("Dataset not in edit mode: call edit() before setting field '%1'")
                            .arg(m_table.columns.at(size_t(col)).name));
    m_editBuffer[size_t(col)] = m_table.cellOf(v, col);
}

} // namespace kavro::data
