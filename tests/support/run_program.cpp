/*
 * Runs external programs for the tests and turns every way a run can go wrong into one failure
 * line. missingProgram is checked before anything starts. runProgram then starts the process,
 * feeds and closes its input, waits, and sorts the end into timeout, crash or exit code.
 * programOutput adds the rule that a reader needs some output. Callers look only at whether
 * failure is empty.
 */
#include "support/run_program.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

namespace {

// Where each program the tests run comes from; scripts/setup.sh installs them.
QString debianPackageOf(const QString& program)
{
    // Built once, on the first call, and keyed by bare program name; the lookup uses only the file
    // name part of what it is given.
    static const QHash<QString, QString> packages = {
        {QStringLiteral("pdftotext"), QStringLiteral("poppler-utils")},
        {QStringLiteral("pdfinfo"), QStringLiteral("poppler-utils")},
        {QStringLiteral("pdffonts"), QStringLiteral("poppler-utils")},
        {QStringLiteral("pdftoppm"), QStringLiteral("poppler-utils")},
        {QStringLiteral("qpdf"), QStringLiteral("qpdf")},
        {QStringLiteral("nm"), QStringLiteral("binutils")},
        {QStringLiteral("readelf"), QStringLiteral("binutils")},
        {QStringLiteral("cupsd"), QStringLiteral("cups")},
        {QStringLiteral("initdb"), QStringLiteral("postgresql-15")},
        {QStringLiteral("pg_ctl"), QStringLiteral("postgresql-15")},
        {QStringLiteral("Xvfb"), QStringLiteral("xvfb")},
        {QStringLiteral("python3"), QStringLiteral("python3")},
        {QStringLiteral("unshare"), QStringLiteral("util-linux")},
    };
    return packages.value(QFileInfo(program).fileName());
}

QString commandLine(const QString& program, const QStringList& args)
{
    return (QStringList{program} + args).join(QLatin1Char(' '));
}

QString firstLines(const QByteArray& text)
{
    // Keeps at most the first five lines of the trimmed text, so a failing tool's reason shows
    // without all of its output. Empty standard error gives an empty string.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return QString::fromUtf8(lines.mid(0, 5).join('\n'));
}

} // namespace

QString missingProgram(const QString& program, const QStringList& folders)
{
    // A name containing a slash is a path. It is checked as written and never searched for on PATH
    // or in folders.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo f(program);
        return f.isFile() && f.isExecutable() ? QString() : QStringLiteral("%1 does not exist or cannot run").arg(program);
    }
    if (!QStandardPaths::findExecutable(program).isEmpty()
        || (!folders.isEmpty() && !QStandardPaths::findExecutable(program, folders).isEmpty()))
        return {};
    const QString package = debianPackageOf(program);
    return package.isEmpty()
               ? QStringLiteral("%1 is not installed").arg(program)
               : QStringLiteral("%1 is not installed (Debian package %2; bash scripts/setup.sh installs it)")
                     .arg(program, package);
}

ProgramRun runProgram(const QString& program, const QStringList& args, const RunOptions& options)
{
    ProgramRun r;
    r.failure = missingProgram(program);
    if (!r.failure.isEmpty())
        return r;
    QProcess p;
    if (options.env)
        p.setProcessEnvironment(*options.env);
    if (!options.workingDirectory.isEmpty())
        p.setWorkingDirectory(options.workingDirectory);
    p.start(program, args);
    if (!p.waitForStarted(30000)) {
        r.failure = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return r;
    }
    if (!options.input.isEmpty())
        p.write(options.input);
    // Standard input is closed even when nothing was written, so programs that read it, such as
    // cat, see its end instead of waiting until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(options.timeoutMs)) {
        // On timeout the process is killed, what it wrote so far is kept, and exitCode stays -1.
        // The message uses whole seconds, so a 300 ms limit reads "did not finish in 0 s".
        p.kill();
        p.waitForFinished(10000);
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        r.failure = QStringLiteral("%1 did not finish in %2 s").arg(program).arg(options.timeoutMs / 1000);
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    // A crash also leaves exitCode at -1, because it is set only after a normal exit.
    if (p.exitStatus() != QProcess::NormalExit) {
        r.failure = QStringLiteral("%1 crashed: %2").arg(program, firstLines(r.err));
        return r;
    }
    r.exitCode = p.exitCode();
    if (r.exitCode != 0)
        r.failure = QStringLiteral("%1 exited with %2: %3")
                        .arg(commandLine(program, args))
                        .arg(r.exitCode)
                        .arg(firstLines(r.err));
    return r;
}

ProgramOutput programOutput(const QString& program, const QStringList& args, const RunOptions& options)
{
    ProgramRun r = runProgram(program, args, options);
    // Output that is only whitespace counts as nothing. A failure from the run itself is passed on
    // unchanged.
    if (r.ok() && r.out.trimmed().isEmpty())
        r.failure = QStringLiteral("%1 wrote nothing").arg(commandLine(program, args));
    return {r.out, r.failure};
}

} // namespace testsupport
