/*
 * Serves in-memory rows through the Pipeline interface. setData builds an upper-cased
 * name-to-column index and rewinds the cursor. first, next and moveTo keep the cursor within [0,
 * rowCount]. field reads the cursor's row and throws ReportError for a name not in the index.
 */
#include "platform/report/memory_pipeline.h"

#include "platform/report/report_error.h"

namespace kavro::report {

MemoryPipeline::MemoryPipeline(const QStringList& fields, std::vector<std::vector<QVariant>> rows)
{
    setData(fields, std::move(rows));
}

void MemoryPipeline::setData(const QStringList& fields, std::vector<std::vector<QVariant>> rows)
{
    index_.clear();
    for (int i = 0; i < fields.size(); ++i)
        index_.insert(fields.at(i).toUpper(), i);
    rows_ = std::move(rows);
    row_ = 0;
}

bool MemoryPipeline::first()
{
    row_ = 0;
    return !eof();
}

bool MemoryPipeline::next()
{
    // Stops at rowCount, so calling next again at the end leaves the cursor there instead of
    // running further past it.
    if (row_ < rowCount())
        ++row_;
    return !eof();
}

bool MemoryPipeline::eof() const
{
    return !active_ || row_ >= rowCount();
}

QVariant MemoryPipeline::field(const QString& name) const
{
    const auto it = index_.constFind(name.toUpper());
    if (it == index_.constEnd())
        throw ReportError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    if (eof())
        return {};
    const auto& row = rows_[static_cast<std::size_t>(row_)];
    // A row shorter than the field list gives an empty QVariant for its missing columns instead of
    // reading past the row.
    return *it < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(*it)] : QVariant();
}

bool MemoryPipeline::hasField(const QString& name) const
{
    return index_.contains(name.toUpper());
}

void MemoryPipeline::moveTo(int row)
{
    row_ = std::clamp(row, 0, rowCount());
}

} // namespace kavro::report
