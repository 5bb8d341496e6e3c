// The host's connection text block: any bytes, read as lines and applied to a
// connection's parameters.
#include "fuzz_input.h"

#include "host/connection_block.h"
#include "platform/data/param_list.h"

#include <string>

using kavro::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The host hands a NUL-terminated text; an inner NUL ends it early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const QStringList lines = kavro::host::connectionBlockLines(text.c_str());

    qsizetype total = 0;
    for (const QString& line : lines) {
        check(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')),
              "a line keeps a line end");
        total += line.size();
    }
    check(total <= qsizetype(size), "the lines hold more characters than the block");

    kavro::data::ParamList connection(
        {QStringLiteral("DriverName=Oracle"), QStringLiteral("Database=old"),
         QStringLiteral("User_Name=old"), QStringLiteral("Password=old")});
    const kavro::data::ParamList block(lines);
    kavro::host::applyConnectionBlock(block, connection);
    const QString password = block.value(QStringLiteral("PASSWORD"));
    check(connection.value(QStringLiteral("Password")) == password, "the password is not the block's");
    check(connection.value(QStringLiteral("DriverName")) == QLatin1String("Oracle"),
          "an entry the block does not name changed");
    return 0;
}
