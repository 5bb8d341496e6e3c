#pragma once

#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace kavro::session {

// Input/output failure of the log writer (file that cannot be opened, written or closed).
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Folder of the process's program file (the host, not this library).
QString hostExecutableDir();

// Folder the daily logs go to: <baseDir>/LogPDV.
QString logFolder(const QString& baseDir);

// File name of a day's log for a prefix: prefix (or "Notificacoes_") + yymmdd + ".txt".
// Path separators in the prefix become "_", so the file always lands inside the log folder.
QString logFileName(const QString& Nome, const QDate& day);

// Appends one entry to the day's log under <baseDir>/LogPDV, creating the folder with its
// parents. An entry holding "INICIO" is written alone; one holding "FIM" alone followed by
// an empty line; anything else as "dd/mm/yyyy hh:mm:ss - msg". Lines end in CR LF, text is
// Latin-1. A folder that cannot be created returns silently; a file that cannot be opened,
// written or closed raises EInOutError. No file stays open.
void SaveLog(const QString& msg, const QString& Nome, const QString& baseDir, const QDateTime& now);

// The same under the host executable's folder at the current local time.
void SaveLog(const QString& msg, const QString& Nome);

} // namespace kavro::session
