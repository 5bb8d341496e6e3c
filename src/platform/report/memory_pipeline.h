#pragma once

#include "platform/report/pipeline.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kavro::report {

// A pipeline over rows held in memory: field names plus one vector of values
// per row. Serves tests and small fixed lists.
class MemoryPipeline : public Pipeline {
public:
    MemoryPipeline() = default;
    MemoryPipeline(const QStringList& fields, std::vector<std::vector<QVariant>> rows);

    void setData(const QStringList& fields, std::vector<std::vector<QVariant>> rows);
    void setActive(bool active) { active_ = active; }
    int rowCount() const { return static_cast<int>(rows_.size()); }

    bool active() const override { return active_; }
    bool first() override;
    bool next() override;
    bool eof() const override;
    QVariant field(const QString& name) const override;
    bool hasField(const QString& name) const override;
    int recNo() const override { return row_; }
    void moveTo(int row) override;

private:
    QHash<QString, int> index_; // upper-case name -> column
    std::vector<std::vector<QVariant>> rows_;
    int row_ = 0;
    bool active_ = true;
};

} // namespace kavro::report
