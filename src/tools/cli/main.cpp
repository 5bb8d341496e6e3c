// kavro-r213: command-line tool of the R213 module (demo database, report data).

#include "tools/cli/commands.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

#include <unistd.h>
#include <exception>

int main(int argc, char** argv)
{
    // Help and version need no Qt application (help2man runs them while building).
    if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        kavro::cli::printHelp(stdout);
        return 0;
    }
    if (argc > 1 && (!std::strcmp(argv[1], "--version") || !std::strcmp(argv[1], "-V"))) {
        kavro::cli::printVersion(stdout);
        return 0;
    }
    // The report export lays out text and writes PDF, which needs the GUI
    // application; the tool shows no window, so it never needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session runtime folder Qt picks one itself but says so on stderr,
    // which would break the tool's one-line error output; name a private one.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/runtime-kavro-r213-") + QString::number(getuid());
        if (QDir().mkpath(dir)
            && QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.isEmpty()) {
        kavro::cli::printUsage(stderr);
        return 2;
    }
    for (const kavro::cli::Command& c : kavro::cli::kCommands) {
        if (args[0] != QLatin1String(c.name))
            continue;
        try {
            return c.run(args.mid(1));
        } catch (const std::exception& e) {
            // one line: embedded line breaks of database messages are flattened
            QString msg = QString::fromUtf8(e.what()).simplified();
            std::fprintf(stderr, "kavro-r213 %s: %s\n", c.name, msg.toUtf8().constData());
            return 1;
        }
    }
    std::fprintf(stderr, "kavro-r213: unknown command '%s'\n", args[0].toUtf8().constData());
    kavro::cli::printUsage(stderr);
    return 2;
}
