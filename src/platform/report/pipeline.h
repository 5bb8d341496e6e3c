#pragma once

#include <QString>
#include <QVariant>

namespace kavro::report {

// A data pipeline: the engine's only view of data. Traversal moves the
// underlying cursor, so a band handler reading the data set sees the row being
// printed. Field names are matched regardless of case.
class Pipeline {
public:
    virtual ~Pipeline() = default;

    // False when the data set is closed: a closed pipeline lists no rows.
    virtual bool active() const { return true; }
    // Stand on the first row; false when there is none.
    virtual bool first() = 0;
    // Step to the next row; false when that moves past the last row.
    virtual bool next() = 0;
    virtual bool eof() const = 0;
    // The current row's value of a field (case-insensitive name). An unknown
    // field must raise an error (the engine reports it with the element name).
    virtual QVariant field(const QString& name) const = 0;
    virtual bool hasField(const QString& name) const = 0;
    // Zero-based position of the current row, and a jump to one.
    virtual int recNo() const = 0;
    virtual void moveTo(int row) = 0;
};

} // namespace kavro::report
