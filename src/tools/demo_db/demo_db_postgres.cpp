// The demo database on a PostgreSQL server: the same generator builds it into
// a temporary SQLite file, and the loader copies that file into the suite's
// schemas (COPY), so both engines hold the very same rows. The tables, keys and
// indexes come from schema.sql, converted here; the routines and the role from
// postgres.sql.

#include "tools/demo_db/demo_db.h"
#include "tools/demo_db/demo_db_postgres.h"

#include "platform/data/data_error.h"
#include "platform/data/dialect/oracle_dialect.h"
#include "platform/data/engines/postgres/pg_role.h"
#include "platform/data/engines/postgres/postgres_engine.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

// Q_INIT_RESOURCE has to be used from global scope, so this wrapper sits outside the namespace.
// resource() calls it before every read so that the ":/kavro/schema/" paths resolve.
static void initPostgresResources() { Q_INIT_RESOURCE(demo_schema); }

namespace kavro::tools {
namespace {

// Every failure in this file goes through here. It becomes a std::runtime_error prefixed "demo
// database: ", and [[noreturn]] lets callers use it on paths that would otherwise need a return
// value.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("demo database: " + what); }

// Returns the whole content of one file embedded in the demo_schema resource (schema.sql,
// postgres.sql, postgres_oracle.sql) and throws if the name is not there.
QByteArray resource(const char* name)
{
    initPostgresResources();
    QFile f(QStringLiteral(":/kavro/schema/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        fail(std::string("resource ") + name + " missing");
    return f.readAll();
}

// Owns one libpq connection, so the connection is closed when the owner leaves scope, including
// when fail() unwinds the stack.
struct Conn {
    PGconn* c = nullptr;
    ~Conn() { PQfinish(c); }
};

// Owns one libpq result so it is cleared on every return and every throw from the enclosing block.
struct Result {
    PGresult* r;
    ~Result() { PQclear(r); }
};

// PQexec uses the simple query protocol, which accepts several statements separated by semicolons.
// That is why whole resource files and converted DDL can be sent in one call. Both "command done"
// and "rows returned" count as success; the error message quotes at most the first 80 bytes of the
// statement, simplified.
void exec(PGconn* c, const QByteArray& sql)
{
    Result res{PQexec(c, sql.constData())};
    const ExecStatusType st = PQresultStatus(res.r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        fail("the server refused a statement (" + sql.left(80).simplified().toStdString()
             + "...): " + PQresultErrorMessage(res.r));
}

// Binds param as the single text parameter $1 and returns column 0 of row 0. With no rows it
// returns an empty array, so callers test existence with isEmpty().
QByteArray scalar(PGconn* c, const char* sql, const char* param)
{
    Result res{PQexecParams(c, sql, 1, nullptr, &param, nullptr, nullptr, 0)};
    if (PQresultStatus(res.r) != PGRES_TUPLES_OK)
        fail(std::string("the server refused a query: ") + PQresultErrorMessage(res.r));
    return PQntuples(res.r) ? QByteArray(PQgetvalue(res.r, 0, 0)) : QByteArray();
}

// Quotes a name for use in DDL. The libpq buffer is copied into a QByteArray and freed at once, so
// callers never hold libpq memory.
QByteArray identifier(PGconn* c, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    char* q = PQescapeIdentifier(c, utf8.constData(), size_t(utf8.size()));
    if (!q)
        fail(PQerrorMessage(c));
    QByteArray out(q);
    PQfreemem(q);
    return out;
}

// Same pattern as identifier(), for a string literal, e.g. the password verifier placed in ALTER
// ROLE.
QByteArray literal(PGconn* c, const QByteArray& value)
{
    char* q = PQescapeLiteral(c, value.constData(), size_t(value.size()));
    if (!q)
        fail(PQerrorMessage(c));
    QByteArray out(q);
    PQfreemem(q);
    return out;
}

// Connects with the given database name overriding the URL's and tags the session with an
// application name. Library DataErrors become this file's runtime_error. Notices below warning are
// then silenced, so the chatter of IF NOT EXISTS and similar statements does not reach the client.
std::unique_ptr<Conn> connect(const data::PostgresUrl& url, const QString& database)
{
    auto conn = std::make_unique<Conn>();
    try {
        conn->c = data::connectPostgres(url, {{"dbname", database.toUtf8()}, {"application_name", "kavro-r213 demo-db"}}, {});
    } catch (const data::DataError& e) {
        fail(e.message().toStdString());
    }
    exec(conn->c, "SET client_min_messages = warning");
    return conn;
}

// Names the loader puts into DDL: plain identifiers only, and always quoted.
void requireIdentifier(const QString& name, const char* what)
{
    // A letter followed by at most 62 further characters, so 63 in all. "kavro_demo" passes, while
    // "1abc", "a-b" or a 64-character name fail before any SQL is built from them.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,62}$"));
    if (!plain.match(name).hasMatch())
        fail(std::string(what) + " '" + name.toStdString()
             + "' is not a plain identifier (a letter, then letters, digits, _, $ or #; at most 63)");
}

// Creates a role unless it exists; parallel loaders may race for the same name.
void ensureRole(PGconn* c, const QByteArray& quoted, const QString& name, const QByteArray& options)
{
    // Checks pg_roles first so the common case needs no failed statement. If another loader
    // creates the same role between the check and CREATE ROLE, the server reports duplicate_object
    // (42710) or unique_violation (23505), and both are taken as success.
    const QByteArray utf8 = name.toUtf8();
    if (!scalar(c, "SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1", utf8.constData()).isEmpty())
        return;
    const QByteArray sql = "CREATE ROLE " + quoted + " " + options;
    Result res{PQexec(c, sql.constData())};
    if (PQresultStatus(res.r) == PGRES_COMMAND_OK)
        return;
    const char* state = PQresultErrorField(res.r, PG_DIAG_SQLSTATE);
    if (state && (qstrcmp(state, "42710") == 0 || qstrcmp(state, "23505") == 0))
        return;
    fail("the server refused CREATE ROLE " + quoted.toStdString() + ": " + PQresultErrorMessage(res.r));
}

struct TableColumn {
    QString name;
    QString declared;
};

// A Julian day of the file as the server's timestamp text: calendar day and
// time of day, never through a time zone.
void appendWallClock(QByteArray& out, double julian)
{
    // SQLite's Julian days start at noon, so half a day (43,200,000 ms) is added to move day
    // boundaries to midnight. Example: julian = J + 0.25 gives ms = J·86,400,000 + 64,800,000, so
    // the result is day J at 18:00:00. An integer J lands on day J at 12:00:00.
    const qint64 ms = std::llround(julian * 86400000.0) + 43200000LL;
    // C++ division truncates toward zero, so a negative ms leaves a negative remainder. The
    // correction below turns it into the previous day plus a positive time of day.
    qint64 day = ms / 86400000LL, msOfDay = ms % 86400000LL;
    if (msOfDay < 0) {
        msOfDay += 86400000LL;
        --day;
    }
    int y = 0, m = 0, d = 0;
    QDate::fromJulianDay(day).getDate(&y, &m, &d);
    const int s = int(msOfDay / 1000);
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, s / 3600, s / 60 % 60, s % 60);
    out.append(text, n);
}

// One value of the file in COPY's text form.
void appendCell(QByteArray& out, sqlite3_stmt* st, int i, bool date)
{
    // 40 bytes hold any int64 (at most 20 characters) and any shortest-form double that to_chars
    // writes.
    char number[40];
    // COPY's text format: \N marks NULL, and a column declared as a date is written as wall-clock
    // text whether SQLite stored the Julian day as integer or real.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        out += "\\N";
        return;
    case SQLITE_INTEGER:
        if (date)
            return appendWallClock(out, double(sqlite3_column_int64(st, i)));
        out.append(number, int(std::to_chars(number, number + sizeof number, sqlite3_column_int64(st, i)).ptr - number));
        return;
    case SQLITE_FLOAT:
        if (date)
            return appendWallClock(out, sqlite3_column_double(st, i));
        // The shortest text that reads back as the same double.
        out.append(number, int(std::to_chars(number, number + sizeof number, sqlite3_column_double(st, i)).ptr - number));
        return;
    default: {
        // sqlite3_column_text is called before sqlite3_column_bytes so the byte count matches the
        // text form just produced. Backslash, tab, newline and carriage return are escaped because
        // COPY would otherwise read them as escape, column separator or row end.
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const int n = sqlite3_column_bytes(st, i);
        for (int k = 0; k < n; ++k) {
            switch (t[k]) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += t[k];
            }
        }
    }
    }
}

// Streams one table of the generated file into the server table named by qualified. The same
// lower-cased column list drives both the COPY column list and the SQLite SELECT, so values line
// up by position. FREEZE is only accepted when the table was created in the current transaction,
// which loadDemoFileIntoServer ensures by opening BEGIN before creating the tables.
void copyTable(sqlite3* db, PGconn* c, const QString& table, const QString& qualified)
{
    std::vector<TableColumn> columns;
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray pragma = "PRAGMA table_info(" + table.toUtf8() + ")";
        sqlite3_prepare_v2(db, pragma.constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            columns.push_back({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))});
        sqlite3_finalize(st);
    }
    if (columns.empty())
        fail("table " + table.toStdString() + " missing from the generated file");
    QStringList names;
    for (const TableColumn& col : columns)
        names << col.name.toLower();
    const QByteArray copy = "COPY " + qualified.toUtf8() + " (" + names.join(u',').toUtf8() + ") FROM STDIN WITH (FREEZE)";
    {
        Result res{PQexec(c, copy.constData())};
        // The server must switch into COPY IN mode before any data may be sent; anything else
        // means the COPY statement itself failed.
        if (PQresultStatus(res.r) != PGRES_COPY_IN)
            fail("COPY into " + qualified.toStdString() + " refused: " + PQresultErrorMessage(res.r));
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray select = "SELECT " + names.join(u',').toUtf8() + " FROM " + table.toUtf8();
    if (sqlite3_prepare_v2(db, select.constData(), -1, &st, nullptr) != SQLITE_OK)
        fail(std::string("cannot read the generated file: ") + sqlite3_errmsg(db));
    std::vector<bool> dates;
    for (const TableColumn& col : columns)
        dates.push_back(col.declared.startsWith(u"DATE", Qt::CaseInsensitive));
    QByteArray buffer;
    // Rows are batched into one buffer of about 256 KiB and sent when it passes 256 KiB minus 4
    // KiB, rather than one PQputCopyData call per row.
    buffer.reserve(1 << 18);
    auto flush = [&] {
        if (!buffer.isEmpty() && PQputCopyData(c, buffer.constData(), int(buffer.size())) != 1)
            fail(std::string("COPY failed: ") + PQerrorMessage(c));
        buffer.clear();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < int(columns.size()); ++i) {
            if (i)
                buffer += '\t';
            appendCell(buffer, st, i, dates[size_t(i)]);
        }
        buffer += '\n';
        if (buffer.size() > (1 << 18) - 4096)
            flush();
    }
    sqlite3_finalize(st);
    // Sends whatever is left after the last row; the flush lambda skips an empty buffer.
    flush();
    if (PQputCopyEnd(c, nullptr) != 1)
        fail(std::string("COPY failed: ") + PQerrorMessage(c));
    // After PQputCopyEnd the server reports the COPY's own outcome as the next result. The loop
    // below drains any further results until null, so the connection is ready for the next exec().
    Result res{PQgetResult(c)};
    if (PQresultStatus(res.r) != PGRES_COMMAND_OK)
        fail("COPY into " + qualified.toStdString() + " failed: " + PQresultErrorMessage(res.r));
    while (PGresult* more = PQgetResult(c))
        PQclear(more);
}

// Drops the primary keys, unique keys and references of the suite's schemas;
// returns the statements that add them back, keys first.
QList<QByteArray> takeOffConstraints(PGconn* c)
{
    // Builds a DROP and an ADD statement for every primary, unique and foreign key in the five
    // schemas. Foreign keys sort first, so they are dropped before the keys they point at. Because
    // adds are prepended, the returned list runs the other way: keys are restored before the
    // references that need them.
    Result res{PQexec(c, "SELECT format('ALTER TABLE %s DROP CONSTRAINT %I', conrelid::regclass, conname), "
                         "format('ALTER TABLE %s ADD CONSTRAINT %I %s', conrelid::regclass, conname, "
                         "pg_catalog.pg_get_constraintdef(k.oid)) "
                         "FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_namespace n ON n.oid = k.connamespace "
                         "WHERE k.contype IN ('p', 'u', 'f') "
                         "AND n.nspname IN ('kavro', 'kavro_fis', 'kavro_ven', 'kavro_pcp', 'kavro_pec') "
                         "ORDER BY k.contype = 'f' DESC, k.oid")};
    if (PQresultStatus(res.r) != PGRES_TUPLES_OK)
        fail(std::string("cannot read the schema's keys: ") + PQresultErrorMessage(res.r));
    QList<QByteArray> drops, adds;
    for (int i = 0; i < PQntuples(res.r); ++i) {
        drops << QByteArray(PQgetvalue(res.r, i, 0));
        adds.prepend(QByteArray(PQgetvalue(res.r, i, 1)));
    }
    for (const QByteArray& d : drops)
        exec(c, d);
    return adds;
}

// The role passwords' verifiers (ROLE_SENHA.VERIFICADOR of the file) into
// kavro.role_senha.
void loadRoleVerifiers(sqlite3* db, PGconn* c)
{
    // Copies each role's stored password verifier into kavro.role_senha. The text is parsed into
    // iterations, salt, stored key and server key. The binary parts travel as base64 text
    // parameters and are decoded by the server. The statement is finalized before each fail()
    // because the throw would skip the finalize at the end.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ROLE, VERIFICADOR FROM ROLE_SENHA", -1, &st, nullptr) != SQLITE_OK)
        fail(std::string("the generated file has no role verifiers: ") + sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray role(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QByteArray text(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        data::pg::RoleVerifier v;
        if (!data::pg::parseRoleVerifier(text, v)) {
            sqlite3_finalize(st);
            fail("role " + role.toStdString() + " has no valid verifier in the generated file");
        }
        const QByteArray iterations = QByteArray::number(v.iterations), salt = v.salt.toBase64(),
                         stored = v.storedKey.toBase64(), server = v.serverKey.toBase64();
        const char* values[] = {role.constData(), iterations.constData(), salt.constData(), stored.constData(),
                                server.constData()};
        Result res{PQexecParams(c,
                                "INSERT INTO kavro.role_senha VALUES ($1, $2::integer, decode($3, 'base64'), "
                                "decode($4, 'base64'), decode($5, 'base64'))",
                                5, nullptr, values, nullptr, nullptr, 0)};
        if (PQresultStatus(res.r) != PGRES_COMMAND_OK) {
            sqlite3_finalize(st);
            fail(std::string("cannot store the role verifier: ") + PQresultErrorMessage(res.r));
        }
    }
    sqlite3_finalize(st);
}

} // namespace

// The lookup is case-insensitive because the table name is lower-cased. A table not listed here
// yields an empty string, which qualify() in postgresSchemaDdl treats as an error.
QString postgresSchemaOf(const QString& table)
{
    static const QHash<QString, QString> schemas = {
        {QStringLiteral("empresa"), QStringLiteral("kavro_fis")},
        {QStringLiteral("parametros"), QStringLiteral("kavro_pec")},
        {QStringLiteral("destino_abate"), QStringLiteral("kavro_pec")},
        {QStringLiteral("ordem_compra_gado"), QStringLiteral("kavro_pec")},
        {QStringLiteral("lote_abate"), QStringLiteral("kavro_pec")},
        {QStringLiteral("registro_abate"), QStringLiteral("kavro_pec")},
        {QStringLiteral("pesagem_desossa"), QStringLiteral("kavro_pec")},
        {QStringLiteral("ordem_venda"), QStringLiteral("kavro_ven")},
        {QStringLiteral("pedido"), QStringLiteral("kavro_ven")},
        {QStringLiteral("produto"), QStringLiteral("kavro_ven")},
        {QStringLiteral("item_pedido"), QStringLiteral("kavro_ven")},
        {QStringLiteral("item_pedido_lote"), QStringLiteral("kavro_ven")},
        {QStringLiteral("linha_producao"), QStringLiteral("kavro_pcp")},
        {QStringLiteral("tabela_pcp"), QStringLiteral("kavro_pcp")},
        {QStringLiteral("item_tabela_pcp"), QStringLiteral("kavro_pcp")},
        {QStringLiteral("ordem_producao"), QStringLiteral("kavro_pcp")},
        {QStringLiteral("lote_entrada"), QStringLiteral("kavro_pcp")},
        {QStringLiteral("quarteio"), QStringLiteral("kavro_pcp")},
        {QStringLiteral("permissao_usuario_empresa"), QStringLiteral("kavro")},
        {QStringLiteral("role_senha"), QStringLiteral("kavro")},
    };
    return schemas.value(table.toLower());
}

// Lists CREATE TABLE names in lower case and in the order they appear; these are the tables
// copyTable fills.
QStringList postgresSchemaTables(const QByteArray& sqliteDdl)
{
    static const QRegularExpression create(QStringLiteral(R"(CREATE\s+TABLE\s+(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = create.globalMatch(QString::fromUtf8(sqliteDdl)); it.hasNext();)
        out << it.next().captured(1).toLower();
    return out;
}

// Converts schema.sql's Oracle-style DDL for the server. Table names after CREATE TABLE,
// REFERENCES and CREATE INDEX ... ON get their schema, so "REFERENCES EMPRESA" becomes "REFERENCES
// kavro_fis.empresa". Oracle type names are mapped to server types.
QString postgresSchemaDdl(const QByteArray& sqliteDdl)
{
    QString ddl = QString::fromUtf8(sqliteDdl);
    // Comments go first: they may hold any of the words below.
    ddl.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    // Rebuilds ddl from the unchanged text between matches plus schema.table in place of capture
    // 2. Any table without a schema stops the conversion.
    auto qualify = [&](const QString& pattern) {
        const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
        QString out;
        qsizetype last = 0;
        for (auto it = re.globalMatch(ddl); it.hasNext();) {
            const auto m = it.next();
            const QString table = m.captured(2).toLower();
            const QString schema = postgresSchemaOf(table);
            if (schema.isEmpty())
                fail("schema.sql names table " + table.toStdString() + ", which has no schema on the server");
            out += ddl.mid(last, m.capturedStart(2) - last) + schema + u'.' + table;
            last = m.capturedEnd(2);
        }
        ddl = out + ddl.mid(last);
    };
    qualify(QStringLiteral(R"((CREATE\s+TABLE\s+)(\w+))"));
    qualify(QStringLiteral(R"((REFERENCES\s+)(\w+))"));
    qualify(QStringLiteral(R"((CREATE\s+(?:UNIQUE\s+)?INDEX\s+\w+\s+ON\s+)(\w+))"));
    // Oracle's types as the server holds them. Whole numbers are bigint: its
    // comparisons can use indexes under row-level security (numeric's cannot).
    const QRegularExpression number(QStringLiteral(R"(\bNUMBER\s*\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"),
                                    QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = number.globalMatch(ddl); it.hasNext();) {
        const auto m = it.next();
        // NUMBER(10) becomes bigint, while NUMBER(12,2) and NUMBER(20) become numeric(12,2) and
        // numeric(20,0). Any 18-digit whole number fits in bigint, whereas some 19-digit ones
        // would not.
        const int precision = m.captured(1).toInt();
        const int scale = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        out += ddl.mid(last, m.capturedStart(0) - last);
        out += scale == 0 && precision <= 18 ? QStringLiteral("bigint")
                                             : QStringLiteral("numeric(%1,%2)").arg(precision).arg(scale);
        last = m.capturedEnd(0);
    }
    ddl = out + ddl.mid(last);
    // This runs after the NUMBER(p,s) pass because \bNUMBER\b would also match the word inside
    // "NUMBER(10)" and leave a stray precision behind.
    const std::pair<const char*, const char*> types[] = {
        {R"(\bNUMBER\b)", "numeric"},     {R"(\bVARCHAR2\s*\()", "varchar("}, {R"(\bDATE\b)", "timestamp(0)"},
        {R"(\bINTEGER\b)", "bigint"},      {R"(\bREAL\b)", "double precision"}};
    for (const auto& [from, to] : types)
        ddl.replace(QRegularExpression(QLatin1String(from), QRegularExpression::CaseInsensitiveOption), QLatin1String(to));
    return ddl;
}

// Here options.path is a server URL. It is parsed first so a bad URL fails before the slow
// generation. The file is built in a temporary folder that QTemporaryDir removes on return, and
// the file's statistics are returned.
DemoDbStats buildDemoServerDatabase(const DemoDbOptions& options)
{
    data::parsePostgresUrl(options.path);  // a malformed URL fails before the generator runs
    // The file the generator builds, then copies from.
    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail("cannot create a temporary folder");
    DemoDbOptions fileOptions = options;
    fileOptions.path = tmp.filePath(QStringLiteral("demo.db"));
    const DemoDbStats stats = buildDemoDatabase(fileOptions);
    loadDemoFileIntoServer(fileOptions.path, options.path, options.user);
    return stats;
}

// Order matters. Roles and the database are created from the maintenance database "postgres", then
// the new database is filled in one transaction. Only the database is dropped on failure; roles
// made by ensureRole stay.
void loadDemoFileIntoServer(const QString& file, const QString& serverUrl, const QString& sessionUser)
{
    const data::PostgresUrl url = data::parsePostgresUrl(serverUrl);
    // Unquoted names fold to lower case on the server, so lowering the user and then quoting it
    // keeps "KAVRO_DEMO" usable as kavro_demo.
    const QString loginUser = sessionUser.toLower();
    requireIdentifier(loginUser, "user name");
    requireIdentifier(url.database, "database name");
    auto admin = connect(url, QStringLiteral("postgres"));
    if (!scalar(admin->c, "SELECT 1 FROM pg_catalog.pg_database WHERE datname = $1", url.database.toUtf8().constData()).isEmpty())
        fail("database " + url.database.toStdString() + " already exists on the server; drop it or choose another name");
    ensureRole(admin->c, "kavro_owner", QStringLiteral("kavro_owner"), "NOLOGIN");
    ensureRole(admin->c, "kavro_user", QStringLiteral("kavro_user"), "NOLOGIN");
    const QByteArray user = identifier(admin->c, loginUser);
    // The login's password is hashed here (SCRAM), so the server never sees it.
    const QByteArray loginPassword = qgetenv("KAVRO_USER_PASSWORD");
    ensureRole(admin->c, user, loginUser, "LOGIN");
    if (!loginPassword.isEmpty()) {
        // PQencryptPasswordConn builds the SCRAM verifier on the client. If KAVRO_USER_PASSWORD is
        // empty, the role's password is left untouched.
        char* verifier = PQencryptPasswordConn(admin->c, loginPassword.constData(), loginUser.toUtf8().constData(),
                                               "scram-sha-256");
        if (!verifier)
            fail(std::string("cannot hash the login password: ") + PQerrorMessage(admin->c));
        const QByteArray v(verifier);
        PQfreemem(verifier);
        exec(admin->c, "ALTER ROLE " + user + " LOGIN PASSWORD " + literal(admin->c, v));
    }
    exec(admin->c, "GRANT kavro_user TO " + user);
    const QByteArray dbName = identifier(admin->c, url.database);
    // CREATE DATABASE cannot run inside a transaction block, so it comes before BEGIN and outside
    // the try. template0 is needed to pick an encoding and collation different from template1.
    exec(admin->c, "CREATE DATABASE " + dbName + " OWNER kavro_owner TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C'");

    sqlite3* db = nullptr;
    try {
        exec(admin->c, "REVOKE ALL ON DATABASE " + dbName + " FROM PUBLIC");
        exec(admin->c, "GRANT CONNECT, TEMPORARY ON DATABASE " + dbName + " TO kavro_user, kavro_owner");
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            fail("cannot reopen the generated file");

        auto target = connect(url, url.database);
        PGconn* c = target->c;
        exec(c, "SET maintenance_work_mem = '256MB'");
        exec(c, "SET synchronous_commit = off");
        // A single transaction makes the load all-or-nothing and is what COPY ... FREEZE requires.
        exec(c, "BEGIN");
        // Oracle's functions in C (schema oracle); creating an extension
        // takes the administrator.
        exec(c, "CREATE EXTENSION IF NOT EXISTS orafce");
        // From here on every schema, table and routine is created, and so owned, by kavro_owner.
        exec(c, "SET ROLE kavro_owner");
        exec(c, "REVOKE ALL ON SCHEMA public FROM PUBLIC");
        for (const char* s : {"kavro", "kavro_fis", "kavro_ven", "kavro_pcp", "kavro_pec"})
            exec(c, QByteArray("CREATE SCHEMA ") + s);
        const QByteArray schema = resource("schema.sql");
        // Everything before the marker creates tables and keys. The index section is applied only
        // after the rows are loaded, so indexes are built once rather than maintained row by row.
        const qsizetype cut = schema.indexOf("-- @indexes");
        if (cut < 0)
            fail("schema has no index section");
        // The role's verifier has a table of its own on the server (postgres.sql):
        // the file's fast hash never goes there.
        QByteArray tables = schema.left(cut);
        tables = QString::fromUtf8(tables)
                     .remove(QRegularExpression(QStringLiteral(R"(CREATE\s+TABLE\s+ROLE_SENHA\s*\([^;]*\);)"),
                                                QRegularExpression::CaseInsensitiveOption))
                     .toUtf8();
        exec(c, postgresSchemaDdl(tables).toUtf8());
        // Keys and references are checked once over the loaded rows, not row by
        // row while copying: they are taken off and put back after.
        const QList<QByteArray> putBack = takeOffConstraints(c);
        for (const QString& table : postgresSchemaTables(tables))
            copyTable(db, c, table, postgresSchemaOf(table) + u'.' + table);
        for (const QByteArray& statement : putBack)
            exec(c, statement);
        exec(c, postgresSchemaDdl(schema.mid(cut)).toUtf8());
        // postgres.sql creates kavro.role_senha, so it must run before loadRoleVerifiers inserts
        // into it.
        exec(c, resource("postgres.sql"));
        loadRoleVerifiers(db, c);
        exec(c, resource("postgres_oracle.sql"));
        exec(c, "COMMIT");
        exec(c, "RESET ROLE");
        // Statistics are gathered after COMMIT, as the original user, over the loaded rows.
        exec(c, "ANALYZE");
        sqlite3_close(db);
    } catch (...) {
        sqlite3_close(db);
        // Nothing half-built stays behind.
        exec(admin->c, "DROP DATABASE IF EXISTS " + dbName + " WITH (FORCE)");
        throw;
    }
}

} // namespace kavro::tools
