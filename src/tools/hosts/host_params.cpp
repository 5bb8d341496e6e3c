#include "host_params.h"

#include <QFile>

namespace {

// Returns the argument after option i and moves i onto it, so the caller's loop skips the value.
// When the option is the last argument, i is left unchanged and the value comes back empty; for
// example, a trailing "--server" yields an empty server name.
QString optionValue(const QStringList& args, qsizetype& i)
{
    return i + 1 < args.size() ? args.at(++i) : QString();
}

} // namespace

bool parseHostParams(const QStringList& args, HostParams& out, QString& libraryPath, QString& error)
{
    QString server, user, company;
    // The environment gives the starting password, and a later --password overrides it.
    QString password = qEnvironmentVariable("KAVRO_HOST_PASSWORD");
    QString paramsFile;
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--params"))
            paramsFile = optionValue(args, i);
        else if (a == QLatin1String("--server"))
            server = optionValue(args, i);
        else if (a == QLatin1String("--user"))
            user = optionValue(args, i);
        else if (a == QLatin1String("--password"))
            password = optionValue(args, i);
        else if (a == QLatin1String("--company"))
            company = optionValue(args, i);
        else if (a == QLatin1String("--library"))
            libraryPath = optionValue(args, i);
        else {
            error = QStringLiteral("unknown option %1 (use --params FILE or --server S --user U "
                                   "[--password P] [--company N] [--library PATH])")
                        .arg(a);
            return false;
        }
    }
    // A params file wins over every other option except --library, which was already stored in
    // libraryPath during the loop.
    if (!paramsFile.isEmpty()) {
        QFile f(paramsFile);
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1: %2").arg(paramsFile, f.errorString());
            return false;
        }
        out.block = f.readAll();
        for (const QByteArray& line : out.block.split('\n')) {
            // Matched case-insensitively through toUpper. mid(16) skips the 16 characters of
            // "DEFAULT COMPANY=", and trimmed drops the CR left by splitting on LF alone. When the
            // line appears more than once, the last one wins; a value that is not a number gives
            // 0.
            if (line.toUpper().startsWith("DEFAULT COMPANY="))
                out.empresa = line.mid(16).trimmed().toDouble();
        }
        return true;
    }
    QString text = QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\n").arg(server, user, password);
    if (!company.isEmpty())
        text += QStringLiteral("DEFAULT COMPANY=%1\r\n").arg(company);
    out.block = text.toLatin1();
    // An empty or non-numeric --company gives company 0, and in that case the block carries no
    // DEFAULT COMPANY line.
    out.empresa = company.toDouble();
    return true;
}
