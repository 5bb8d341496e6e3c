#include "platform/data/sqlite_support.h"

#include <QFileInfo>
#include <QUrl>

namespace kavro::data {

namespace {
constexpr QLatin1StringView kPrefix("sqlite:");
}

bool isSqliteDatabase(const QString& database)
{
    if (database.startsWith(kPrefix, Qt::CaseInsensitive))
        return true;
    const QString d = database.trimmed();
    return d.endsWith(u".db", Qt::CaseInsensitive) || d.endsWith(u".sqlite", Qt::CaseInsensitive)
        || d.endsWith(u".sqlite3", Qt::CaseInsensitive);
}

QString sqliteDatabasePath(const QString& database)
{
    if (database.startsWith(kPrefix, Qt::CaseInsensitive))
        return database.mid(kPrefix.size());
    return database.trimmed();
}

QString sqliteOpenUri(const QString& path)
{
    // QUrl percent-encodes '?', '#', '%' and blanks, which SQLite decodes again.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return QString::fromLatin1(url.toEncoded()) + QStringLiteral("?mode=rw");
}

} // namespace kavro::data
