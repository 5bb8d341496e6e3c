/*
 * Proves a role's password to the server by challenge and response, and makes and reads stored
 * verifiers in the same notation. enableRole asks kavro.papel_desafio for a salt, an iteration
 * count and a server nonce. It then derives the salted password through a small process-wide cache
 * and sends kavro.papel_prova a proof built from HMAC-SHA-256 keys. Last, it checks the server's
 * own signature over the same message. makeRoleVerifier and parseRoleVerifier write and read the
 * SCRAM-SHA-256$count:salt$StoredKey:ServerKey form that those keys come from.
 */
#include "platform/data/engines/postgres/pg_role.h"

#include "platform/data/data_error.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>

#include <libpq-fe.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>

namespace kavro::data::pg {

namespace {

// Every key, signature and proof here is built from this HMAC-SHA-256. It throws DataError rather
// than return a short array when OpenSSL fails.
QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(message.constData()),
              size_t(message.size()), out, &len))
        throw DataError(QStringLiteral("the role check's HMAC failed"));
    return QByteArray(reinterpret_cast<const char*>(out), int(len));
}

QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// Derives the 32-byte salted password with PBKDF2-HMAC-SHA-256. Its cost grows with iterations,
// which is why enableRole bounds the server's count.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw DataError(QStringLiteral("the role check's key derivation failed"));
    return out;
}

QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(QRandomGenerator::system()->bounded(256));
    return b;
}

// The slow step, once per password, salt and count in a process: a program
// that opens many sessions pays it once. Keyed by a hash, never the password.
QByteArray saltedPassword(const QByteArray& password, const QByteArray& salt, int iterations)
{
    // The mutex is released while pbkdf2 runs. Two threads that miss at once both derive the key,
    // and the second insert replaces an equal value.
    static QMutex mutex;
    static QHash<QByteArray, QByteArray> cache;
    const QByteArray key = sha256(sha256(password) + salt + QByteArray::number(iterations));
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    const QByteArray salted = pbkdf2(password, salt, iterations);
    QMutexLocker lock(&mutex);
    // Past 16 entries the whole cache is dropped, so its size stays bounded without eviction
    // bookkeeping.
    if (cache.size() > 16)
        cache.clear();
    cache.insert(key, salted);
    return salted;
}

// Clears the libpq result on scope exit, also when refuse throws.
struct Result {
    PGresult* r;
    ~Result() { PQclear(r); }
};

[[noreturn]] void refuse(PGconn* conn, const PGresult* res, const QString& role)
{
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    // A lock-out says so; every other refusal is the one wrong-role-or-password text.
    if (state && qstrcmp(state, "28000") == 0)
        throw DataError(QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY)), QStringLiteral("SET ROLE"));
    // On a dead connection, or for any state other than the wrong-password one, the server's own
    // text is shown. Only that state, or a live connection with no state, reaches the common
    // message.
    if (PQstatus(conn) != CONNECTION_OK || (state && qstrcmp(state, "28P01") != 0))
        throw DataError(QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed(),
                        QStringLiteral("SET ROLE"));
    throw DataError(wrongRoleMessage(role), QStringLiteral("SET ROLE"));
}

} // namespace

QString wrongRoleMessage(const QString& role)
{
    return QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role);
}

void enableRole(PGconn* conn, const RoleRequest& request)
{
    // A missing password gets the same text as a wrong one, without any server round trip.
    if (!request.hasPassword || request.password.isEmpty() || request.role.isEmpty())
        throw DataError(wrongRoleMessage(request.role), QStringLiteral("SET ROLE"));
    const QByteArray role = request.role.toUtf8();
    // 18 random bytes become 24 base64 characters. The nonce travels as that text, both in the
    // challenge and in the signed message.
    const QByteArray clientNonce = randomBytes(18).toBase64();

    const char* challengeParams[] = {role.constData(), clientNonce.constData()};
    Result challenge{PQexecParams(conn, "SELECT sal, iteracoes, nonce_servidor FROM kavro.papel_desafio($1, $2)", 2,
                                  nullptr, challengeParams, nullptr, nullptr, 0)};
    if (PQresultStatus(challenge.r) != PGRES_TUPLES_OK || PQntuples(challenge.r) != 1)
        refuse(conn, challenge.r, request.role);
    const QByteArray salt = QByteArray::fromBase64(PQgetvalue(challenge.r, 0, 0));
    const int iterations = QByteArray(PQgetvalue(challenge.r, 0, 1)).toInt();
    const QByteArray serverNonce(PQgetvalue(challenge.r, 0, 2));
    // A server asking for absurd work is not the suite's.
    if (salt.isEmpty() || iterations < 4096 || iterations > 10000000 || serverNonce.size() < 32)
        throw DataError(QStringLiteral("the server's role challenge is malformed"), QStringLiteral("SET ROLE"));

    const QByteArray salted = saltedPassword(request.password.toUtf8(), salt, iterations);
    const QByteArray clientKey = hmac(salted, "Client Key");
    const QByteArray storedKey = sha256(clientKey);
    // Binding the role and both nonces into the message means a proof made for one challenge fits
    // no other.
    const QByteArray message = role + ',' + clientNonce + ',' + serverNonce;
    const QByteArray signature = hmac(storedKey, message);
    // The proof is the 32-byte client key XORed byte by byte with the 32-byte signature, so the
    // client key itself is never sent.
    QByteArray proof = clientKey;
    for (int i = 0; i < proof.size(); ++i)
        proof[i] = char(proof[i] ^ signature[i]);
    const QByteArray proof64 = proof.toBase64();

    const char* proofParams[] = {serverNonce.constData(), proof64.constData()};
    Result answer{PQexecParams(conn, "SELECT kavro.papel_prova($1, $2)", 2, nullptr, proofParams, nullptr, nullptr, 0)};
    if (PQresultStatus(answer.r) != PGRES_TUPLES_OK || PQntuples(answer.r) != 1)
        refuse(conn, answer.r, request.role);
    // A wrong proof is answered with nothing (the server keeps its mark of the failure).
    if (PQgetisnull(answer.r, 0, 0))
        throw DataError(wrongRoleMessage(request.role), QStringLiteral("SET ROLE"));
    // The server proves in turn that it holds the verifier.
    const QByteArray serverSignature = QByteArray::fromBase64(PQgetvalue(answer.r, 0, 0));
    // The answer must equal HMAC(ServerKey, message), which needs ServerKey to produce.
    if (serverSignature != hmac(hmac(salted, "Server Key"), message))
        throw DataError(QStringLiteral("the server could not prove that it knows the role's verifier"),
                        QStringLiteral("SET ROLE"));
}

// The stored verifier uses a fresh 16-byte salt. It holds only the iteration count, the salt,
// StoredKey (SHA-256 of the client key) and ServerKey, never the password.
QByteArray makeRoleVerifier(const QByteArray& password, int iterations)
{
    const QByteArray salt = randomBytes(16);
    const QByteArray salted = pbkdf2(password, salt, iterations);
    const QByteArray storedKey = sha256(hmac(salted, "Client Key"));
    const QByteArray serverKey = hmac(salted, "Server Key");
    return "SCRAM-SHA-256$" + QByteArray::number(iterations) + ':' + salt.toBase64() + '$' + storedKey.toBase64() + ':'
        + serverKey.toBase64();
}

bool parseRoleVerifier(const QByteArray& text, RoleVerifier& out)
{
    // SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>
    const QList<QByteArray> parts = text.trimmed().split('$');
    if (parts.size() != 3 || parts[0] != "SCRAM-SHA-256")
        return false;
    const QList<QByteArray> counted = parts[1].split(':');
    const QList<QByteArray> keys = parts[2].split(':');
    if (counted.size() != 2 || keys.size() != 2)
        return false;
    bool ok = false;
    // out.iterations is assigned before the checks, so on false it may already hold the parsed
    // count.
    out.iterations = counted[0].toInt(&ok);
    const auto strict = QByteArray::AbortOnBase64DecodingErrors;
    const auto salt = QByteArray::fromBase64Encoding(counted[1], strict);
    const auto stored = QByteArray::fromBase64Encoding(keys[0], strict);
    const auto server = QByteArray::fromBase64Encoding(keys[1], strict);
    // Rejects any base64 error, counts below 4096, an empty salt, and keys that are not exactly 32
    // bytes (a SHA-256 digest).
    if (!ok || out.iterations < 4096 || !salt || !stored || !server || salt.decoded.isEmpty()
        || stored.decoded.size() != 32 || server.decoded.size() != 32)
        return false;
    out.salt = salt.decoded;
    out.storedKey = stored.decoded;
    out.serverKey = server.decoded;
    return true;
}

} // namespace kavro::data::pg
