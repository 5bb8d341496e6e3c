#pragma once
// The role KAVRO_USER on the server: SET ROLE ... IDENTIFIED BY ... proven by
// challenge and response (SCRAM-SHA-256 style) against the server's verifier,
// so that the password itself never leaves the client. The server's side is
// kavro.papel_desafio / kavro.papel_prova (schema/postgres.sql).

#include <QByteArray>
#include <QString>

typedef struct pg_conn PGconn;

namespace kavro::data::pg {

// SET ROLE role [IDENTIFIED BY password], as the statement printer hands it over.
struct RoleRequest {
    QString role;       // the role's name (upper-case unless it was quoted)
    QString password;
    bool hasPassword = false;
};

// Enables the role in the session. Throws DataError: one and the same text
// for a role that does not exist and for a wrong password.
void enableRole(PGconn* conn, const RoleRequest& request);

// The text of the error for a wrong role or password.
QString wrongRoleMessage(const QString& role);

// A stored verifier for a role password, in PostgreSQL's own notation:
// SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey> (base64 parts).
// The salt is random.
QByteArray makeRoleVerifier(const QByteArray& password, int iterations);

struct RoleVerifier {
    int iterations = 0;
    QByteArray salt, storedKey, serverKey;   // raw bytes
};
// Reads makeRoleVerifier's notation; false when it is not one.
bool parseRoleVerifier(const QByteArray& text, RoleVerifier& out);

// The demo databases' iteration count: about 30 ms of one core per session.
constexpr int kRoleIterations = 100000;

} // namespace kavro::data::pg
