// The report design loader on any JSON text: a design or a ReportError, nothing else.
#include "fuzz_input.h"

#include "platform/report/design.h"
#include "platform/report/report_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto design = kavro::report::parseDesign(json);
        kavro::fuzz::check(design != nullptr, "a design parsed to nothing");
    } catch (const kavro::report::ReportError&) {
        // A clear error is the expected answer to a broken design.
    }
    return 0;
}
