#pragma once
// What a database session keeps between statements: its user, the suite's
// session company, and the national-language settings KAVRO.SET_NLS_PARAMETERS
// sets. The embedded engine's functions read and change it; it lives in the
// connection for as long as the connection is open.

#include <QChar>
#include <QString>
#include <QVariant>

namespace kavro::data {

struct Session {
    QString user;
    QVariant empresa;                      // null until PKG_KAVRO.SET_EMPRESA
    QString dateFormat = QStringLiteral("DD-MON-RR");
    QChar decimalChar = QLatin1Char('.');
    QChar groupChar = QLatin1Char(',');
};

} // namespace kavro::data
