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

private:
    data::Query& query_;
};

} // namespace kavro::pre_embarque
