/*
 * Turns a report title into a file name and a suggested PDF path; suggestedPdfPath builds on
 * safeFileName.
 */
#include "platform/report/file_name.h"

#include <QDir>
#include <QStandardPaths>

namespace kavro::report {

QString safeFileName(const QString& title)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        // Each control character, DEL and listed punctuation mark becomes one dash, so "Vendas
        // 1/2" gives "Vendas 1-2".
        const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:*?\"<>|").contains(c);
        name += refused ? QLatin1Char('-') : c;
    }
    name = name.trimmed();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("relatorio") : name;
}

QString suggestedPdfPath(const QString& title)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder.isEmpty() || !QDir(folder).exists() ? QDir::homePath() : folder).filePath(safeFileName(title) + QStringLiteral(".pdf"));
}

} // namespace kavro::report
