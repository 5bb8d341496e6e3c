/*
 * Holds the session module object and the free helpers around it. The constructor builds two
 * connections. The main one gets a type mapping and an after-connect hook that runs sessionSetup:
 * role, language block and default company. The second gets design parameters and a before-connect
 * hook that copies the main connection's parameters or, with the offline flag set, fills in an
 * offline account. GetEmpresa and GetDataHoraServidor each run one select, either on a given
 * connection or on Global_Library's main one, which must exist or a DataError is thrown.
 */
#include "session/global_library.h"

#include "platform/data/connection.h"
#include "platform/data/data_error.h"
#include "platform/data/query.h"
#include "platform/data/type_mapping.h"
#include "session/module_settings.h"
#include "session/save_log.h"

#include <QLocale>

namespace kavro::session {

TGlobal_Library* Global_Library = nullptr;

namespace {

const QString kNlsBlock = QStringLiteral("BEGIN KAVRO.SET_NLS_PARAMETERS; END;");
const QString kSetEmpresaBlock = QStringLiteral("BEGIN KAVRO.PKG_KAVRO.SET_EMPRESA(:empresa); END;");
const QString kGetEmpresaSelect = QStringLiteral("select KAVRO.PKG_KAVRO.Get_Empresa EMPRESA from dual");
const QString kSysdateSelect = QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL");
// Both the parameter key read by defaultCompany and the entry copied to the second connection in
// offline mode.
const QString kDefaultCompany = QStringLiteral("DEFAULT COMPANY");
const QString kMasked = QStringLiteral("***");

// Runs one statement with no result set on a throw-away query; errors from execSQL are not caught
// here.
void execute(data::Connection& c, const QString& sql)
{
    data::Query q(&c);
    q.setSql(sql);
    q.execSQL();
}

// The company is bound as a double parameter named empresa, so the number never becomes part of
// the SQL text.
void executeSetEmpresa(data::Connection& c, double empresa)
{
    data::Query q(&c);
    q.setSql(kSetEmpresaBlock);
    q.setParamDouble(QStringLiteral("empresa"), empresa);
    q.execSQL();
}

// The role statement's error with every trace of the password replaced.
[[noreturn]] void rethrowMasked(const data::DataError& e, const QString& password)
{
    // Every occurrence of the password in the driver's text is masked; an empty password has
    // nothing to mask and is skipped.
    QString message = e.message();
    if (!password.isEmpty())
        message.replace(password, kMasked);
    // The statement attached to the new error is rebuilt with the mask, so neither the message nor
    // the statement holds the password.
    throw data::DataError(message, roleStatement(kMasked));
}

// Role, language settings, company: a failing statement ends the set-up there.
void sessionSetup(data::Connection& c)
{
    const QString password = rolePassword();
    // roleStatement's own refusals happen outside the try, before anything runs, and already carry
    // no password.
    const QString role = roleStatement(password);
    // Only the role statement is wrapped, since only its text holds the password; the later steps'
    // errors pass through unchanged.
    try {
        execute(c, role);
    } catch (const data::DataError& e) {
        rethrowMasked(e, password);
    }
    execute(c, kNlsBlock);
    // The session company starts as the connection's DEFAULT COMPANY parameter, or 0 when that is
    // absent or unreadable.
    executeSetEmpresa(c, defaultCompany(c));
}

} // namespace

std::vector<data::TypeMapRule> dbxConnectionTypeMapping()
{
    return data::mainConnectionTypeMapping();
}

QStringList sqlConectionThreadsDesignParams()
{
    return {
        QStringLiteral("DriverName=Oracle"),
        QStringLiteral("DataBase=Database Name"),
        QStringLiteral("User_Name=user"),
        QStringLiteral("Password=password"),
        QStringLiteral("RowsetSize=20"),
        QStringLiteral("BlobSize=-1"),
        QStringLiteral("ErrorResourceFile="),
        QStringLiteral("Oracle TransIsolation=ReadCommited"),
        QStringLiteral("OS Authentication=False"),
        QStringLiteral("Multiple Transaction=False"),
        QStringLiteral("Trim Char=False"),
    };
}

QString roleStatement(const QString& password)
{
    if (password.isEmpty()) {
        throw data::DataError(
            QStringLiteral("the database role password is not configured: set KAVRO_ROLE_PASSWORD "
                           "or Database/RolePassword in %1")
                .arg(settingsFilePath()));
    }
    // A quoted Oracle identifier ends at the next double quote and cannot span lines;
    // such a password could only be passed by changing the statement, so it is refused.
    for (const QChar c : password) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull())
            throw data::DataError(QStringLiteral(
                "the database role password contains a double quote, a line break or a NUL "
                "character, which a SET ROLE statement cannot carry"));
    }
    // For a password p1 this gives SET ROLE KAVRO_USER IDENTIFIED BY "p1"; the check above has
    // already refused any character that would end the quotes.
    return QStringLiteral("SET ROLE KAVRO_USER IDENTIFIED BY \"%1\"").arg(password);
}

double defaultCompany(data::Connection& connection)
{
    const QString text = connection.params().value(kDefaultCompany);
    bool ok = false;
    // Parsed with the system locale. A failed parse, including the empty text of a missing key,
    // yields 0 instead of throwing.
    const double v = QLocale::system().toDouble(text, &ok);
    return ok ? v : 0.0;
}

TGlobal_Library::TGlobal_Library(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Library"));

    SQLconectionThreads = new data::Connection(this);
    SQLconectionThreads->setObjectName(QStringLiteral("SQLconectionThreads"));
    SQLconectionThreads->setConnectionName(QStringLiteral("OracleConnection"));
    // The design list is appended here; the before-connect hook later replaces or overrides these
    // entries.
    for (const QString& line : sqlConectionThreadsDesignParams())
        SQLconectionThreads->params().append(line);
    SQLconectionThreads->beforeConnect = [this](data::Connection& c) { SQLconectionThreadsBeforeConnect(c); };

    DBXConnection = new data::Connection(this);
    DBXConnection->setObjectName(QStringLiteral("DBXConnection"));
    DBXConnection->setConnectionName(QStringLiteral("OracleConnection"));
    DBXConnection->params().append(QStringLiteral("DriverID=Ora"));
    DBXConnection->setTypeMapping(dbxConnectionTypeMapping());
    // Every connect of the main connection runs the session set-up unless the offline flag is set.
    DBXConnection->afterConnect = [this](data::Connection& c) { DBXConnectionAfterConnect(c); };

    FormCreate(this);
}

TGlobal_Library::~TGlobal_Library()
{
    // Main connection first, then the second; both are QObject children and are deleted with this
    // object afterwards.
    DBXConnection->close();
    SQLconectionThreads->close();
}

void TGlobal_Library::FormCreate(QObject* /*Sender*/)
{
    SQLconectionThreads->close();
}

void TGlobal_Library::DBXConnectionAfterConnect(data::Connection& Sender)
{
    // Offline, no role, language block or company is applied to the session.
    if (FePDVOFFLine)
        return;
    sessionSetup(Sender);
}

void TGlobal_Library::SQLconectionThreadsBeforeConnect(data::Connection& Sender)
{
    data::ParamList& p = Sender.params();
    if (!FePDVOFFLine) {
        // Online, the second connection takes a full copy of the main one's parameters,
        // credentials included, replacing its design list.
        p.assign(DBXConnection->params());
    } else {
        // Offline, only the database name and default company come from the main connection. The
        // user is the offline account, and its password is read from the settings on each connect.
        const data::ParamList& main = DBXConnection->params();
        p.setValue(QStringLiteral("DriverName"), QStringLiteral("Oracle (Core Lab)"));
        p.setValue(QStringLiteral("ConnectionName"), QStringLiteral("Oracle (Core Lab)"));
        p.setValue(QStringLiteral("LibraryName"), QStringLiteral("dbexpoda.dll"));
        p.setValue(QStringLiteral("GetDriverFunc"), QStringLiteral("getSQLDriverORA"));
        p.setValue(QStringLiteral("DATABASE"), main.value(QStringLiteral("DATABASE")));
        p.setValue(QStringLiteral("USER_NAME"), QStringLiteral("KAVRO$PDV"));
        p.setValue(QStringLiteral("PASSWORD"), pdvPassword());
        p.setValue(kDefaultCompany, main.value(kDefaultCompany));
    }
    // Set after either branch, so a copied main parameter list cannot change this value.
    p.setValue(QStringLiteral("EnableBCD"), QStringLiteral("False"));
}

void TGlobal_Library::SQLconectionThreadsAfterConnect(data::Connection& Sender)
{
    if (FePDVOFFLine)
        return;
    sessionSetup(Sender);
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    // Acts on the main connection only; the second connection's session company is not touched.
    executeSetEmpresa(*DBXConnection, codigo_empresa);
}

void TGlobal_Library::SaveLog(const QString& msg, const QString& Nome)
{
    session::SaveLog(msg, Nome);
}

namespace {

TGlobal_Library& globalLibrary()
{
    // Guards every parameterless helper: before start-up or after release the call fails with a
    // DataError instead of using a null pointer.
    if (!Global_Library)
        throw data::DataError(QStringLiteral("the session module does not exist (library not started "
                                             "or already released)"));
    return *Global_Library;
}

} // namespace

QVariant GetEmpresa(data::Connection& connection)
{
    data::Query q(&connection);
    q.setSql(kGetEmpresaSelect);
    q.open();
    return QVariant(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QVariant GetEmpresa()
{
    return GetEmpresa(*globalLibrary().DBXConnection);
}

QDateTime GetDataHoraServidor(data::Connection& connection)
{
    data::Query q(&connection);
    q.setSql(kSysdateSelect);
    q.open();
    // The value is copied out before close, so the result no longer depends on the query.
    const QDateTime result = q.fieldByName(QStringLiteral("Data")).asDateTime();
    q.close();
    return result;
}

QDateTime GetDataHoraServidor()
{
    return GetDataHoraServidor(*globalLibrary().DBXConnection);
}

} // namespace kavro::session
