/*
 * Adapts a data::Query to the report engine's pipeline interface. first and next move the query's
 * own cursor and return whether a row remains. field reads the cursor's row unless a pinned row
 * lies inside the record count; in that case it reads that cell from the query's result table.
 */
#include "reports/pre_embarque/query_pipeline.h"

#include "platform/data/query.h"

namespace kavro::pre_embarque {

bool QueryPipeline::active() const
{
    return query_.active();
}

bool QueryPipeline::first()
{
    query_.first();
    return !query_.eof();
}

bool QueryPipeline::next()
{
    query_.next();
    return !query_.eof();
}

bool QueryPipeline::eof() const
{
    return !query_.active() || query_.eof();
}

QVariant QueryPipeline::field(const QString& name) const
{
    const data::Field f = query_.fieldByName(name); // unknown name: DataError naming it
    if (pinned_ < 0 || pinned_ >= query_.recordCount())
        return f.asVariant();
    const data::ResultTable& rows = query_.result();
    return rows.variant(rows.cell(pinned_, f.index()), f.index());
}

bool QueryPipeline::hasField(const QString& name) const
{
    return query_.findField(name).isValid();
}

int QueryPipeline::recNo() const
{
    return query_.row();
}

void QueryPipeline::moveTo(int row)
{
    query_.moveTo(row);
}

} // namespace kavro::pre_embarque
