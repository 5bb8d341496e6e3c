#pragma once
// A throw-away SQLite file built with the plain SQLite API (the data layer never
// creates databases), plus raw reads to check what a test left behind.

#include "platform/data/data_error.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

class SqliteFixture {
public:
    explicit SqliteFixture(const char* ddl = nullptr)
    {
        path = dir.filePath(QStringLiteral("kavro teste çã#1.db"));   // blank, accents and # on purpose
        sqlite3* db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            qFatal("cannot create fixture database");
        char* err = nullptr;
        if (ddl && sqlite3_exec(db, ddl, nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("fixture DDL failed: %s", err);
        sqlite3_close(db);
    }

    QString database() const { return QStringLiteral("sqlite:") + path; }

    // First column of the first row as text ("<null>" for NULL, "<none>" for no row).
    QString scalar(const char* sql) const
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        QString out = QStringLiteral("<error>");
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                out = sqlite3_column_type(st, 0) == SQLITE_NULL
                    ? QStringLiteral("<null>")
                    : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            else if (rc == SQLITE_DONE)
                out = QStringLiteral("<none>");
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    QTemporaryDir dir;
    QString path;
};

// The DataError message of fn, or an empty string when it does not throw.
template <typename Fn>
QString errorOf(Fn&& fn)
{
    try {
        fn();
    } catch (const kavro::data::DataError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
