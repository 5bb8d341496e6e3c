#pragma once
// Oracle through a Qt SQL driver (QOCI, or QODBC by the QtDriver parameter):
// the designs' SQL goes to the server unchanged.

#include "platform/data/engine.h"

#include <QSqlDatabase>

namespace kavro::data {

class Connection;

class QtSqlEngine final : public Engine {
public:
    QtSqlEngine(QSqlDatabase db, const Connection& connection);

    int run(const QString& oracleSql, const QueryParams& params, bool fetch, ResultTable& out) override;

private:
    QSqlDatabase m_db;
    const Connection& m_connection;
};

} // namespace kavro::data
