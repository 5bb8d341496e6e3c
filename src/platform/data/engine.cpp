#include "platform/data/engine.h"

#include "platform/data/data_error.h"

#include <atomic>

namespace kavro::data {

const QueryParam* findQueryParam(const QueryParams& params, QStringView name)
{
    for (const QueryParam& p : params)
        if (QStringView(p.name).compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const QueryParam& requireQueryParam(const QueryParams& params, QStringView name, const QString& statement)
{
    const QueryParam* p = findQueryParam(params, name);
    if (!p)
        throw DataError(QStringLiteral("Parameter '%1' not found").arg(name), engine_detail::firstLine(statement));
    if (!p->assigned)
        throw DataError(QStringLiteral("Parameter '%1' has no value").arg(p->name), engine_detail::firstLine(statement));
    return *p;
}

quint64 Engine::newGeneration()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

namespace engine_detail {

QString firstLine(const QString& statement)
{
    for (QStringView line : QStringView(statement).split(u'\n')) {
        const QStringView t = line.trimmed();
        if (!t.isEmpty())
            return t.toString();
    }
    return {};
}

Storage storageFor(FieldType t)
{
    if (isSmallIntegerType(t))
        return Storage::Int32;
    if (t == dtDouble)
        return Storage::Double;
    if (isDateType(t))
        return Storage::Date;
    return Storage::Auto;
}

void uniqueNames(std::vector<Column>& columns)
{
    for (size_t i = 1; i < columns.size(); ++i) {
        auto taken = [&](const QString& n) {
            for (size_t j = 0; j < i; ++j)
                if (columns[j].name == n)
                    return true;
            return false;
        };
        if (!taken(columns[i].name))
            continue;
        const QString base = columns[i].name;
        int k = 1;
        while (taken(base + u'_' + QString::number(k)))
            ++k;
        columns[i].name = base + u'_' + QString::number(k);
    }
}

} // namespace engine_detail
} // namespace kavro::data
