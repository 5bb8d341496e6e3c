#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kavro::data {
class Connection;
struct TypeMapRule;
} // namespace kavro::data

namespace kavro::session {

// The session module: owns the module's database connections and prepares each new
// database session (role, language settings, company). Every query of every dialog runs
// over its main connection DBXConnection. A container of non-visual parts, never shown.
class TGlobal_Library : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ePDVOFFLine READ ePDVOFFLine WRITE setePDVOFFLine)

public:
    explicit TGlobal_Library(QObject* parent = nullptr);
    ~TGlobal_Library() override; // closes both connections

    // Second connection; nothing in this module opens it.
    data::Connection* SQLconectionThreads = nullptr;
    // Main connection; DBSyncXE fills its Database, User_Name, Password, DEFAULT COMPANY.
    data::Connection* DBXConnection = nullptr;

    // True selects the offline account for the second connection and skips the session
    // set-up. Nothing in this module sets it.
    bool ePDVOFFLine() const { return FePDVOFFLine; }
    void setePDVOFFLine(bool value) { FePDVOFFLine = value; }

    void FormCreate(QObject* Sender);
    // Session set-up after a connect: SET ROLE, language settings, session company.
    void DBXConnectionAfterConnect(data::Connection& Sender);
    void SQLconectionThreadsBeforeConnect(data::Connection& Sender);
    void SQLconectionThreadsAfterConnect(data::Connection& Sender);

    // Makes codigo_empresa the session company on the main connection.
    void SetEmpresa(double codigo_empresa);
    // Appends to the daily log under the host's folder (see session/save_log.h).
    void SaveLog(const QString& msg, const QString& Nome);

private:
    bool FePDVOFFLine = false;
};

// The module's one session module: created at library start-up, freed by LibExit.
extern TGlobal_Library* Global_Library;

// Type-mapping rules of the main connection.
std::vector<data::TypeMapRule> dbxConnectionTypeMapping();

// Design parameter list of the second connection, in order.
QStringList sqlConectionThreadsDesignParams();

// "SET ROLE KAVRO_USER IDENTIFIED BY "<password>"". Throws DataError (without the
// password) when the password is empty or holds a character that would leave its quotes.
QString roleStatement(const QString& password);

// The session company a connection starts with: its "DEFAULT COMPANY" entry as a number
// in the system's notation; missing, empty or not a number gives 0.
double defaultCompany(data::Connection& connection);

// The session company on a connection (null reads 0), and on Global_Library's main one.
QVariant GetEmpresa(data::Connection& connection);
QVariant GetEmpresa();

// The database server's current date and time, on a connection and on the main one.
QDateTime GetDataHoraServidor(data::Connection& connection);
QDateTime GetDataHoraServidor();

} // namespace kavro::session
