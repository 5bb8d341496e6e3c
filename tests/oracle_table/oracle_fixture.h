#pragma once
// The small fixture the Oracle tests run on, on both engines: the demo
// database (its session routines, role and language settings) as a file and
// on a server of the PostgreSQL cluster fixture, plus three tables of their
// own with the values Oracle's rules turn on — decimals, NULLs, dates at
// midnight and noon and on a day whose midnight America/Sao_Paulo skips,
// texts with quotes, accents and trailing blanks, CHAR columns.
//
//   kavro.teste_valor (id NUMBER(4), n NUMBER(12,3), i NUMBER(8), d DATE,
//                      t VARCHAR2(40), c CHAR(5), g NUMBER(4))
//   kavro.teste_grupo (g NUMBER(4), nome VARCHAR2(20), ativo NUMBER(1))
//   kavro.teste_dez   (k NUMBER(2), v NUMBER(5,2))   ten rows of 0,1

#include "../server/pg_fixture.h"

#include "platform/data/connection.h"

#include <QTemporaryDir>

#include <memory>

namespace oracletest {

struct Fixture {
    servertest::Cluster cluster;
    servertest::DemoPair demo;
};

// Builds the fixture in `dir` on the cluster whose settings KAVRO_PG_ENV names.
// Throws std::runtime_error saying what is missing.
Fixture makeFixture(const QTemporaryDir& dir);

// The fixture in `dir` and a session on each engine, set up as `kavro-r213
// query` sets one up. Throws std::runtime_error saying what is missing, also
// when local midnight of 04/11/2018 exists here (TZ must be America/Sao_Paulo
// and the zone data must know its 2018 rule).
struct Sessions {
    Fixture fixture;
    std::unique_ptr<kavro::data::Connection> file;
    std::unique_ptr<kavro::data::Connection> server;
};
Sessions openSessions(const QTemporaryDir& dir);

} // namespace oracletest
