#include "session/format_settings.h"

namespace kavro::session {
namespace {

QString& pattern()
{
    static QString p = QStringLiteral("dd/mm/yyyy");
    return p;
}

} // namespace

QString shortDateFormat() { return pattern(); }

void setShortDateFormat(const QString& p) { pattern() = p; }

QString shortDateFormatQt()
{
    // A short date pattern carries no minutes, so every "m" is the month.
    QString qt = pattern();
    qt.replace(QLatin1Char('m'), QLatin1Char('M'));
    return qt;
}

} // namespace kavro::session
