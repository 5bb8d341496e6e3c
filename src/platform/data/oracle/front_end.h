#pragma once
// The Oracle front end: a statement's text parsed once into the typed tree of
// tree.h, with Oracle's rules decided for every engine. An engine compiles a
// text with its catalog and the types of the bound parameters, caches the
// result by both, and prints its own SQL from the tree.

#include "platform/data/oracle/catalog.h"
#include "platform/data/oracle/tree.h"
#include "platform/data/oracle/types.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <stdexcept>

namespace kavro::data::oracle {

// A statement the front end refuses: one clear message naming the construct,
// beginning with Oracle's error number where Oracle has one
// ("ORA-00904: "NADA": invalid identifier"). It never carries a password.
class Error : public std::runtime_error {
public:
    Error(const QString& message, int offset = -1);
    const QString& message() const { return m_message; }
    int offset() const { return m_offset; }   // where in the text, -1 when not known

private:
    QString m_message;
    int m_offset;
};

// Types of the bound parameters by upper-case name; a name missing here is
// typed as a NULL.
using ParameterTypes = QHash<QString, Type>;

// Parses the text into an unresolved tree (names as written). Throws Error.
Script parse(QStringView sql);

// Resolves names against the catalog, types every expression and decides
// Oracle's rules on the tree. Throws Error.
void analyze(Script& script, const Catalog& catalog, const ParameterTypes& parameters);

// parse + analyze.
std::shared_ptr<const Script> compile(QStringView sql, const Catalog& catalog, const ParameterTypes& parameters);

} // namespace kavro::data::oracle
