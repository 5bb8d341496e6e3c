#pragma once
// A compact text of a typed tree, for tests and for reading what the front end
// decided: every name resolved, every conversion and operator shown.
//   SELECT A:NUMBER(10)=T.A, B:VARCHAR2=(T.S || text(T.N)) FROM T WHERE (T.N =n num(:P)) ORDER BY 1, 2 tie

#include "platform/data/oracle/tree.h"

#include <QString>

namespace kavro::data::oracle {

QString dump(const Script& script);
QString dump(const Statement& statement);
QString dump(const Query& query);
QString dump(const Expr& expr);

} // namespace kavro::data::oracle
