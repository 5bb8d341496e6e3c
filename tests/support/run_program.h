#pragma once
// Running an external program from a test: the tool under test, or one that
// reads what the module wrote (pdftotext, qpdf, nm …). A run that did not
// happen — program not installed, did not start, crashed, ran out of time —
// or that exited non-zero is a failure with a line that says which.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// What a helper read with a program: its value, or why there is none.
template <typename T>
struct Read {
    T value{};
    QString failure;   // empty when `value` was read
    bool ok() const { return failure.isEmpty(); }
};

struct ProgramRun {
    int exitCode = -1;     // -1 when it did not start, crashed or ran out of time
    QByteArray out, err;
    QString failure;       // why this is no success; empty when it ran and exited with 0
    bool ok() const { return failure.isEmpty(); }
};

// Set with the with… calls: runProgram(tool, args, RunOptions().withEnv(env).withTimeout(60000)).
struct RunOptions {
    std::optional<QProcessEnvironment> env;   // this process's environment when unset
    int timeoutMs = 300000;
    QString workingDirectory;
    QByteArray input;                          // written to its standard input, then closed

    RunOptions& withEnv(const QProcessEnvironment& e) { env = e; return *this; }
    RunOptions& withTimeout(int ms) { timeoutMs = ms; return *this; }
    RunOptions& inFolder(const QString& folder) { workingDirectory = folder; return *this; }
    RunOptions& withInput(const QByteArray& bytes) { input = bytes; return *this; }
};

// Runs `program` (a name looked up on PATH, or a path) to its end.
ProgramRun runProgram(const QString& program, const QStringList& args, const RunOptions& options = RunOptions());

// Empty when `program` can be run; otherwise the line a test fails with, naming
// the Debian package that brings it. `folders` are looked in besides PATH
// (programs in /usr/sbin, /usr/lib/postgresql/15/bin …).
QString missingProgram(const QString& program, const QStringList& folders = {});

// A program's standard output, which a reader needs: fails also when the run
// succeeded but wrote nothing.
struct ProgramOutput {
    QByteArray out;
    QString failure;
    bool ok() const { return failure.isEmpty(); }
};
ProgramOutput programOutput(const QString& program, const QStringList& args, const RunOptions& options = RunOptions());

} // namespace testsupport
