#pragma once

// A print service of the test's own: cupsd in the foreground as a child of
// the test, with its configuration, spool, logs and socket in a temporary
// folder, and two PDF queues (cups-pdf) writing into that folder — one whose
// paper is A4, one whose paper is US Letter. Job files are kept, so a test
// reads both what was submitted and what the queue printed.
//
// cups-pdf reads its settings from /etc/cups only; cupsd runs in a private
// mount namespace where /etc/cups is the test's folder, so nothing outside
// the temporary folder is touched. Without mount namespaces the settings file
// goes into /etc/cups under a name of this run, removed again at the end.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <algorithm>

namespace cupstest {

class CupsServer {
public:
    static constexpr const char* a4Queue = "kavro-a4";
    static constexpr const char* letterQueue = "kavro-letter";

    CupsServer() = default;
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;
    ~CupsServer() { stop(); }

    // Starts the scheduler and waits until both queues answer. On failure
    // returns the reason. Must run before anything in the process asks libcups
    // or Qt for printers: it points them (CUPS_SERVER) at this scheduler.
    QString start()
    {
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder");
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        if (cupsd.isEmpty() || !QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")))
            return QStringLiteral("cups and printer-driver-cups-pdf are not installed (scripts/setup.sh installs them)");
        root_ = dir_.path();
        // The scheduler's filters run as lp and must reach the spool.
        QFile::setPermissions(root_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                         | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state", "log", "out", "cups-pdf-spool", "cups-pdf-etc"})
            QDir(root_).mkpath(QString::fromLatin1(sub));
        instance_ = QStringLiteral("kavrotest%1").arg(QCoreApplication::applicationPid());

        write("etc/cupsd.conf", QStringLiteral("Listen %1\n"
                                               "LogLevel info\n"
                                               "PreserveJobFiles Yes\n"
                                               "PreserveJobHistory Yes\n"
                                               "Browsing Off\n"
                                               "WebInterface No\n"
                                               "DefaultAuthType None\n"
                                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                    .arg(socket()));
        write("etc/cups-files.conf", QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                                    "CacheDir %1/cache\nStateDir %1/state\nServerBin /usr/lib/cups\n"
                                                    "DataDir /usr/share/cups\nAccessLog %1/log/access_log\n"
                                                    "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                                                    "User lp\nGroup lp\nSystemGroup root\n")
                                         .arg(root_));
        QFile ppd(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
        if (!ppd.open(QIODevice::ReadOnly))
            return QStringLiteral("the cups-pdf driver description is missing");
        const QByteArray a4 = ppd.readAll();
        QByteArray letter = a4;
        for (const char* key : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
            letter.replace(QByteArray("*Default") + key + ": A4", QByteArray("*Default") + key + ": Letter");
        write(QStringLiteral("etc/ppd/%1.ppd").arg(a4Queue), a4);
        write(QStringLiteral("etc/ppd/%1.ppd").arg(letterQueue), letter);
        QString printers;
        for (const char* queue : {a4Queue, letterQueue})
            printers += QStringLiteral("<Printer %1>\nInfo %1\nDeviceURI cups-pdf:/%2\nState Idle\nAccepting Yes\n"
                                       "Shared No\n</Printer>\n")
                            .arg(QString::fromLatin1(queue), instance_);
        write("etc/printers.conf", printers.toUtf8());
        const QByteArray pdfSettings = QStringLiteral("Out %1/out\nAnonDirName %1/out\nSpool %1/cups-pdf-spool\n"
                                                      "Log %1/log\nLogType 3\n")
                                           .arg(root_)
                                           .toUtf8();
        write(QStringLiteral("cups-pdf-etc/cups-pdf-%1.conf").arg(instance_), pdfSettings);

        const QStringList cupsdArgs = {cupsd, "-f", "-c", root_ + "/etc/cupsd.conf", "-s", root_ + "/etc/cups-files.conf"};
        if (QProcess::execute(QStringLiteral("unshare"), {"-m", "true"}) == 0) {
            // $1 the settings folder, then cupsd's command line.
            process_.start(QStringLiteral("unshare"),
                           QStringList{"-m", "sh", "-c", "mount --bind \"$1\" /etc/cups && shift && exec \"$@\"", "sh",
                                       root_ + "/cups-pdf-etc"}
                               + cupsdArgs);
        } else {
            systemSettings_ = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(instance_);
            QFile f(systemSettings_);
            if (!f.open(QIODevice::WriteOnly) || f.write(pdfSettings) != pdfSettings.size())
                return QStringLiteral("cannot write %1").arg(systemSettings_);
            f.close();
            process_.start(cupsdArgs.first(), cupsdArgs.mid(1));
        }
        process_.setProcessChannelMode(QProcess::MergedChannels);
        if (!process_.waitForStarted(10000))
            return QStringLiteral("cupsd did not start: %1").arg(process_.errorString());

        qputenv("CUPS_SERVER", socket().toLocal8Bit());
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            if (process_.state() != QProcess::Running)
                return QStringLiteral("cupsd ended: %1\n%2").arg(QString::fromLocal8Bit(process_.readAll()), log());
            if (queuesAnswer())
                return {};
            QThread::msleep(100);
        }
        return QStringLiteral("the queues did not come up\n%1").arg(log());
    }

    bool running() const { return process_.state() == QProcess::Running; }

    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
        if (!systemSettings_.isEmpty()) {
            QFile::remove(systemSettings_);
            systemSettings_.clear();
        }
    }

    QString socket() const { return root_ + QStringLiteral("/cups.sock"); }

    // Runs one of CUPS's administration commands (cupsdisable, cupsreject,
    // cancel, ...) against this scheduler; empty on success, else what went
    // wrong.
    QString admin(const QString& program, const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(30000))
            return QStringLiteral("%1 did not run: %2").arg(program, p.errorString());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("%1 %2 failed: %3").arg(program, args.join(' '), QString::fromLocal8Bit(p.readAll()));
        return {};
    }
    QString root() const { return root_; }

    struct Job {
        int id = 0;
        QString queue;
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        QString title;
    };

    // Every job the scheduler knows, finished or not, oldest first.
    QList<Job> jobs() const
    {
        QList<Job> out;
        http_t* http = connect();
        if (!http)
            return out;
        cups_job_t* list = nullptr;
        const int n = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i)
            out.append({list[i].id, QString::fromUtf8(list[i].dest), list[i].state, QString::fromUtf8(list[i].title)});
        cupsFreeJobs(n, list);
        httpClose(http);
        std::sort(out.begin(), out.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
        return out;
    }

    // Waits until job `id` has been printed; returns the PDF the queue wrote
    // (empty when the job failed or did not end in time).
    QString waitForOutput(int id, int timeoutMs = 120000) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            for (const Job& j : jobs()) {
                if (j.id != id)
                    continue;
                if (j.state == IPP_JSTATE_ABORTED || j.state == IPP_JSTATE_CANCELED)
                    return {};
                if (j.state == IPP_JSTATE_COMPLETED) {
                    const QStringList out = QDir(root_ + "/out").entryList({QStringLiteral("*job_%1.pdf").arg(id)});
                    return out.isEmpty() ? QString() : root_ + "/out/" + out.first();
                }
            }
            QThread::msleep(100);
        }
        return {};
    }

    // The file the client submitted for job `id`, as the scheduler keeps it.
    QString submittedFile(int id) const { return QStringLiteral("%1/spool/d%2-001").arg(root_).arg(id, 5, 10, QLatin1Char('0')); }

    QString log() const
    {
        QFile f(root_ + "/log/error_log");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : QString();
    }

private:
    void write(const QString& relative, const QByteArray& data) const
    {
        QFile f(root_ + '/' + relative);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
    }
    void write(const char* relative, const QString& text) const { write(QString::fromLatin1(relative), text.toUtf8()); }
    void write(const char* relative, const QByteArray& data) const { write(QString::fromLatin1(relative), data); }

    http_t* connect() const
    {
        return httpConnect2(socket().toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000,
                            nullptr);
    }

    bool queuesAnswer() const
    {
        http_t* http = connect();
        if (!http)
            return false;
        bool ok = true;
        for (const char* queue : {a4Queue, letterQueue}) {
            cups_dest_t* dest = cupsGetNamedDest(http, queue, nullptr);
            ok = ok && dest;
            if (dest)
                cupsFreeDests(1, dest);
        }
        httpClose(http);
        return ok;
    }

    QTemporaryDir dir_;
    QString root_;
    QString instance_;
    QString systemSettings_;
    QProcess process_;
};

} // namespace cupstest
