/*
 * Appends a message to a daily text log in a LogPDV folder beside the running executable. The file
 * name is a cleaned prefix plus the day as yyMMdd, and the line layout depends on marker words in
 * the message. A folder that cannot be made drops the message silently, while an open, write or
 * close failure is thrown as EInOutError.
 */
#include "session/save_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavro::session {

QString hostExecutableDir()
{
    // /proc/self/exe resolves to the executable's path on Linux; where it does not resolve, the
    // current directory is used.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty())
        return QFileInfo(exe).absolutePath();
    return QDir::currentPath();
}

QString logFolder(const QString& baseDir)
{
    return QDir(baseDir).filePath(QStringLiteral("LogPDV"));
}

QString logFileName(const QString& Nome, const QDate& day)
{
    // An empty Nome uses Notificacoes_; a Nome such as a/b becomes a_b, followed by yyMMdd and
    // .txt.
    QString prefix = Nome.isEmpty() ? QStringLiteral("Notificacoes_") : Nome;
    // A host written for another platform may hand over "sub\name" or "../x": keep the
    // entry, but never let the prefix pick a folder.
    for (QChar& c : prefix) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            c = QLatin1Char('_');
    }
    return prefix + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".txt");
}

void SaveLog(const QString& msg, const QString& Nome, const QString& baseDir, const QDateTime& now)
{
    const QString folder = logFolder(baseDir);
    if (!QDir().mkpath(folder))
        return;

    static const QString crlf = QStringLiteral("\r\n");
    QString text;
    // INICIO lines get no timestamp and FIM lines get a blank line after them. INICIO is tested
    // first, so a message holding both counts as INICIO.
    if (msg.contains(QStringLiteral("INICIO")))
        text = msg + crlf;
    else if (msg.contains(QStringLiteral("FIM")))
        text = msg + crlf + crlf;
    else
        text = now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - ") + msg + crlf;

    const QString path = QDir(folder).filePath(logFileName(Nome, now.date()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EInOutError(QStringLiteral("cannot open log file %1: %2")
                              .arg(path, file.errorString()).toStdString());
    // Written as Latin-1, so characters outside that set are not kept as written.
    const QByteArray bytes = text.toLatin1();
    // A short write or failed flush captures the error text before closing, then throws.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.close();
        throw EInOutError(QStringLiteral("cannot write log file %1: %2").arg(path, why).toStdString());
    }
    file.close();
    // Closing can still fail after a successful flush, so its error state is checked as well.
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("cannot close log file %1: %2")
                              .arg(path, file.errorString()).toStdString());
}

void SaveLog(const QString& msg, const QString& Nome)
{
    SaveLog(msg, Nome, hostExecutableDir(), QDateTime::currentDateTime());
}

} // namespace kavro::session
