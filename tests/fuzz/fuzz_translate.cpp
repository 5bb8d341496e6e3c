// The Oracle-to-SQLite statement rewrite on any text.
#include "fuzz_input.h"

#include "platform/data/dialect/oracle_dialect.h"

using kavro::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const kavro::data::dialect::Translation t = kavro::data::dialect::translate(sql);
    check(t.block || t.statements.size() <= 1, "a plain statement became several");
    // The rewrite is a token-level pass: nothing may blow up the text.
    qsizetype total = 0;
    for (const QString& s : t.statements)
        total += s.size();
    check(total <= 16 * sql.size() + 4096, "the rewrite grew the text without bound");
    return 0;
}
