#pragma once
// A small SQLite database that carries what a session set-up needs: the role password
// hash of KAVRO_USER (salted SHA-256, as the demo database stores it).

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

inline QString createRoleDatabase(const QString& path, const QString& rolePassword)
{
    const QString name = QStringLiteral("role-fixture");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery q(db);
        const QString salt = QStringLiteral("c4f3");
        const QByteArray hash =
            QCryptographicHash::hash((salt + rolePassword).toUtf8(), QCryptographicHash::Sha256).toHex();
        if (!q.exec(QStringLiteral("CREATE TABLE ROLE_SENHA (ROLE TEXT PRIMARY KEY, SALT TEXT NOT NULL, "
                                   "HASH TEXT NOT NULL)"))
            || !q.exec(QStringLiteral("INSERT INTO ROLE_SENHA VALUES ('KAVRO_USER', '%1', '%2')")
                           .arg(salt, QString::fromLatin1(hash))))
            error = q.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}
