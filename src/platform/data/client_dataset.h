#pragma once
// A client dataset: opening it copies every row of its provider's query into
// memory and closes the query; the cached rows are browsed, bookmarked and
// edited locally (posting writes to the cache only).

#include "platform/data/field.h"
#include "platform/data/result_table.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>

namespace kavro::data {

class Query;

enum ProviderFlag {
    pfInUpdate = 0x1,   // written by updates
    pfInWhere = 0x2,    // used in the WHERE clause of updates
    pfInKey = 0x4,      // part of the key
    pfHidden = 0x8,     // not shown to the client
};
using ProviderFlags = QFlags<ProviderFlag>;
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

// Per-field settings that outlive a close and re-open (matched by name).
struct FieldDef {
    QString name;
    FieldType type = dtUnknown;
    ProviderFlags providerFlags = ProviderFlags(pfInUpdate) | pfInWhere;
    bool required = false;
};

// The provider of a client dataset: names the query whose rows it hands over.
class DataSetProvider : public QObject {
    Q_OBJECT
public:
    explicit DataSetProvider(QObject* parent = nullptr) : QObject(parent) {}
    void setDataSet(Query* q) { m_query = q; }
    Query* dataSet() const { return m_query; }

private:
    Query* m_query = nullptr;
};

class ClientDataSet : public QObject, public FieldSource {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit };

    // A bookmark names a cached row; rows are never inserted or removed while
    // the dataset is open, so it stays valid until the dataset closes.
    struct Bookmark {
        int row = -1;
        bool isValid() const { return row >= 0; }
        bool operator==(const Bookmark&) const = default;
    };

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    void setProvider(Query* q) { m_query = q; m_provider = nullptr; }
    void setProvider(DataSetProvider* p) { m_provider = p; m_query = nullptr; }
    Query* providerQuery() const;

    void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    State state() const { return m_state; }
    bool isEmpty() const { return m_table.rowCount == 0; }
    int recordCount() const { return m_table.rowCount; }

    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // 1-based number of the current record (0 when there is none).
    int recNo() const { return active() && m_table.rowCount > 0 ? m_row + 1 : 0; }
    // 0-based current row (-1 when there is none).
    int row() const { return active() && m_table.rowCount > 0 ? m_row : -1; }
    void moveTo(int row);

    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark& b);
    void freeBookmark(Bookmark& b) { b = Bookmark{}; }
    bool bookmarkValid(const Bookmark& b) const { return active() && b.row >= 0 && b.row < m_table.rowCount; }

    // Edit the current record; navigation or post() writes it to the cache.
    void edit();
    void post();
    void cancel();

    Field fieldByName(const QString& name) const;
    Field findField(const QString& name) const;
    Field field(int i) const;
    void setFieldValue(const QString& name, const QVariant& v);
    void setAsInteger(const QString& name, int v) { setFieldValue(name, v); }
    void setAsFloat(const QString& name, double v) { setFieldValue(name, v); }
    void setAsString(const QString& name, const QString& v) { setFieldValue(name, v); }

    // The settings of a field; before the first open a name not yet known
    // creates the entry, which the next open applies to its column.
    FieldDef& fieldDef(const QString& name);
    // The settings of a field the dataset has: a column while it is open; a
    // field it knows from an earlier open or setting while it is closed.
    // Any other name fails with the field-not-found error.
    FieldDef& existingFieldDef(const QString& name);
    const FieldDef& fieldDefAt(int col) const;
    QStringList fieldNames() const;
    int fieldCount() const { return m_table.columnCount(); }
    int fieldIndex(const QString& name) const { return m_table.indexOf(name); }

    // Cached value as a field reads it (QDateTime for date columns).
    QVariant value(int row, int col) const;
    const Cell& cell(int row, int col) const { return m_table.cell(row, col); }
    // First row whose keyField equals key; -1 when none.
    int locate(const QString& keyField, const QVariant& key) const;

    std::function<void(ClientDataSet&)> afterOpen;

    // FieldSource
    const ResultTable& fieldTable() const override { return m_table; }
    const Cell& fieldCell(int col) const override;
    void setFieldValueAt(int col, const QVariant& v) override;

signals:
    void aboutToReset();     // before the cached rows are replaced or dropped
    void reset();            // after open or close
    void opened();           // after open, after the afterOpen handler
    void rowChanged(int row);   // a posted edit
    void currentChanged(int row);

private:
    void checkActive() const;
    void checkBrowse();   // posts a pending edit before moving
    void setRow(int row);
    int defIndex(QStringView name) const;

    QPointer<DataSetProvider> m_provider;
    Query* m_query = nullptr;
    ResultTable m_table;
    std::deque<FieldDef> m_defs;          // stable references for fieldDef()
    std::vector<int> m_columnDef;          // column -> index into m_defs
    std::vector<Cell> m_editBuffer;
    State m_state = State::Inactive;
    int m_row = 0;
    bool m_eof = true;
    bool m_bof = true;
};

} // namespace kavro::data
