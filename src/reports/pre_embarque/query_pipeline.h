#pragma once

#include "platform/report/pipeline.h"

namespace kavro::data {
class Query;
}

namespace kavro::pre_embarque {

// The report's view of a query (BDE_Relatorio, BDE_Registros): traversal moves
// the query's own cursor, so a band handler reading the query sees the row
// being printed. The query is not owned; a closed query lists no rows.
class QueryPipeline : public report::Pipeline {
public:
    explicit QueryPipeline(data::Query& query) : query_(query) {}

    bool active() const override;
    bool first() override;
    bool next() override;
    bool eof() const override;
    QVariant field(const QString& name) const override;
    bool hasField(const QString& name) const override;
    int recNo() const override;
    void moveTo(int row) override;

    data::Query& query() const { return query_; }

    // While a row is pinned, fields read that row instead of the cursor's; the
    // cursor and the traversal stay where they are.
    void pinRow(int row) { pinned_ = row; }
    void unpin() { pinned_ = -1; }

private:
    data::Query& query_;
    int pinned_ = -1;
};

} // namespace kavro::pre_embarque
