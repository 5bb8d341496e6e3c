#include "platform/report_ui/print_service.h"

#include "platform/report/report_error.h"

#include <QFile>

#include <cups/cups.h>

namespace kavro::report {

namespace {

// Owners of the libcups handles, released on every way out.
struct Connection {
    http_t* http = nullptr;
    ~Connection()
    {
        if (http)
            httpClose(http);
    }
};

struct Destination {
    cups_dest_t* dest = nullptr;
    ~Destination()
    {
        if (dest)
            cupsFreeDests(1, dest);
    }
};

struct Options {
    int count = 0;
    cups_option_t* list = nullptr;
    ~Options() { cupsFreeOptions(count, list); }
    void add(const char* name, const char* value) { count = cupsAddOption(name, value, count, &list); }
};

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

int submitPdfJob(const QString& queue, const QString& pdfPath, const QString& title, const JobOptions& options)
{
    const qsizetype slash = queue.indexOf(QLatin1Char('/'));
    const QByteArray name = (slash < 0 ? queue : queue.left(slash)).toUtf8();
    const QByteArray instance = slash < 0 ? QByteArray() : queue.mid(slash + 1).toUtf8();

    // A connection of our own (closed below) rather than libcups' cached
    // per-thread one, so nothing of the job outlives the call.
    Connection connection;
    connection.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!connection.http)
        throw ReportError(QStringLiteral("Não foi possível falar com o serviço de impressão (%1): %2")
                              .arg(QString::fromUtf8(cupsServer()), lastError()));

    Destination destination;
    destination.dest = cupsGetNamedDest(connection.http, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!destination.dest)
        throw ReportError(QStringLiteral("A impressora '%1' não existe no serviço de impressão").arg(queue));

    Options jobOptions;
    for (const auto& [key, value] : options)
        jobOptions.add(key.constData(), value.constData());
    // The instance's saved options (lpoptions) fill in what the dialog left.
    for (int i = 0; i < destination.dest->num_options; ++i) {
        const cups_option_t& o = destination.dest->options[i];
        if (!cupsGetOption(o.name, jobOptions.count, jobOptions.list))
            jobOptions.add(o.name, o.value);
    }

    const int job = cupsPrintFile2(connection.http, destination.dest->name, QFile::encodeName(pdfPath).constData(),
                                   title.toUtf8().constData(), jobOptions.count, jobOptions.list);
    if (job <= 0)
        throw ReportError(QStringLiteral("A impressora '%1' recusou o trabalho: %2").arg(queue, lastError()));
    return job;
}

} // namespace kavro::report
