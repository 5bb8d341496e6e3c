// kavro-bench-values: what one row costs in the Oracle value library, beside
// the double-based TO_CHAR the embedded database calls today. CPU time per
// call, best of five runs of 200,000 calls (the machine is shared).
//   build/bench/kavro-bench-values

#include "bench/clock.h"

#include "platform/data/oracle/lib/date_format.h"
#include "platform/data/oracle/lib/number_format.h"
#include "platform/data/oracle/lib/to_char_core.h"

#include <cstdio>
#include <functional>
#include <string>

namespace oracle = kavro::oracle;

namespace {

// Calls per timed run; `nsPerCall` divides total CPU time by this count.
constexpr int kCalls = 200000;

// Times `call(0..kCalls-1)` five times and returns the lowest CPU nanoseconds per call, since load
// from other users on a shared machine only adds time. For example, a best run of 50,000,000 ns
// gives 250 ns.
double nsPerCall(const std::function<void(int)>& call)
{
    // Starts far above any real figure, so the first run always sets `best`.
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = kavro::bench::now();
        for (int i = 0; i < kCalls; ++i)
            call(i);
        const auto end = kavro::bench::now();
        best = std::min(best, double(end.cpuNs - start.cpuNs) / kCalls);
    }
    return best;
}

// Pads the label to 58 columns and rounds the time to whole nanoseconds.
void row(const char* what, double ns) { std::printf("  %-58s %8.0f ns\n", what, ns); }

} // namespace

int main()
{
    const oracle::Nls nls = oracle::Nls::session();
    std::string out;
    // Collects output sizes and results and is printed at the end, so the timed work feeds a
    // visible value.
    std::size_t sink = 0;
    // Cycles through 1000 weights in steps of 0.125, e.g. `i = 3` gives 1234.875.
    auto weight = [](int i) { return 1234.5 + (i % 1000) * 0.125; };
    // Cycles through 400 consecutive days from one fixed Julian day number.
    auto julian = [](int i) { return 2461388.406331018 + (i % 400); };

    std::puts("TO_CHAR(number, 'FM999G999G990D000'), a weight:");
    row("double appendNumber (today's SQLite function)", nsPerCall([&](int i) {
        out.clear();
        oracle::detail::appendNumber(out, weight(i), "FM999G999G990D000", ",", ".");
        sink += out.size();
    }));
    // Parsed once outside the loop, so the row times only conversion and formatting.
    const oracle::NumberFormat weightFormat = oracle::NumberFormat::parse("FM999G999G990D000");
    row("Number::fromDouble + NumberFormat::format (model parsed once)", nsPerCall([&](int i) {
        out.clear();
        weightFormat.format(oracle::Number::fromDouble(weight(i)), nls, out);
        sink += out.size();
    }));
    // Subtracting the previous row from this one gives the cost of parsing the model.
    row("the same, the model parsed each call", nsPerCall([&](int i) {
        out.clear();
        oracle::NumberFormat::parse("FM999G999G990D000").format(oracle::Number::fromDouble(weight(i)), nls, out);
        sink += out.size();
    }));

    std::puts("TO_CHAR(date, 'DD/MM/YYYY HH24:MI'):");
    row("double appendDate (today's SQLite function)", nsPerCall([&](int i) {
        out.clear();
        oracle::detail::appendDate(out, julian(i), "DD/MM/YYYY HH24:MI");
        sink += out.size();
    }));
    const oracle::DateFormat dateFormat = oracle::DateFormat::parse("DD/MM/YYYY HH24:MI");
    row("Date::fromSqliteJulianDay + DateFormat::format", nsPerCall([&](int i) {
        out.clear();
        dateFormat.format(*oracle::Date::fromSqliteJulianDay(julian(i)), out);
        sink += out.size();
    }));
    // Reference date handed to `read` with each parse.
    const oracle::Date now = *oracle::Date::fromSqliteJulianDay(2461388.5);
    // Parses the same fixed text on every call.
    row("DateFormat::read (TO_DATE)", nsPerCall([&](int) { sink += std::size_t(dateFormat.read("13/12/2026 21:45", now).julianDay()); }));

    std::puts("NUMBER:");
    const oracle::Number a = oracle::Number::fromDouble(18234.125);
    const oracle::Number b = oracle::Number::fromDouble(0.875);
    row("a + b", nsPerCall([&](int) { sink += std::size_t((a + b).sign()); }));
    row("a * b", nsPerCall([&](int) { sink += std::size_t((a * b).sign()); }));
    row("a / b (40 digits)", nsPerCall([&](int) { sink += std::size_t((a / b).sign()); }));
    // Lives across all five runs, so it receives one million additions in total.
    oracle::NumberSum sum;
    row("NumberSum::add (SUM per row)", nsPerCall([&](int) { sum.add(b); }));
    row("TM9 text (implicit number to text)", nsPerCall([&](int i) {
        out.clear();
        oracle::Number::fromDouble(weight(i)).appendText(out, U',');
        sink += out.size();
    }));
    row("Number::toDouble", nsPerCall([&](int) { sink += std::size_t(a.toDouble()); }));
    // Prints only the last digit of `sink`.
    std::printf("(%zu)\n", sink % 10);
    return 0;
}
