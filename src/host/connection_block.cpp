/*
 * Splits the host's connection text into lines and copies four named values from it into the
 * connection parameters. connectionBlockLines only cuts the bytes into lines; the caller builds a
 * ParamList from those lines and passes it to applyConnectionBlock with the connection's own list.
 */
#include "host/connection_block.h"

#include "platform/data/param_list.h"

#include <cstring>

namespace kavro::host {

QStringList connectionBlockLines(const char* dados)
{
    QStringList lines;
    if (!dados)
        return lines;
    const QString text = QString::fromLatin1(dados, static_cast<qsizetype>(std::strlen(dados)));
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one break, so "A\r\nB\nC" gives "A", "B", "C", while
        // "A\n\nB" keeps an empty middle line.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A final break adds no empty line: "A\n" gives just "A", and an empty text gives an empty
    // list.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

void applyConnectionBlock(const data::ParamList& block, data::ParamList& connection)
{
    // Each pair is block name then connection entry, written in table order.
    static const std::pair<const char*, const char*> kKeys[] = {
        {"SERVER NAME", "Database"},
        {"USER NAME", "User_Name"},
        {"PASSWORD", "Password"},
        {"DEFAULT COMPANY", "DEFAULT COMPANY"},
    };
    for (const auto& [key, entry] : kKeys)
        connection.setValue(QLatin1String(entry), block.value(QLatin1String(key)));
}

} // namespace kavro::host
