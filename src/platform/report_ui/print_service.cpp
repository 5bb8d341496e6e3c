/*
 * Talks to the CUPS print service through libcups for the print flow: whether the service answers,
 * what a queue says about itself, and handing a PDF file over as a job. Each public function opens
 * its own connection through connectToService. Every libcups handle is held in a small owner
 * struct, so each is released however the function leaves. queueState sends a
 * Get-Printer-Attributes request and maps the answer to a QueueState condition. submitPdfJob looks
 * up the destination, merges the options and prints the file. The clerk's messages are in
 * Portuguese; the details passed along are the service's own words, prefixed by withServer with
 * the server's name.
 */
#include "platform/report_ui/print_service.h"

#include <QFile>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>

namespace kavro::report {

namespace {

// Owners of the libcups handles, released on every way out.
struct Connection {
    http_t* http = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection()
    {
        if (http)
            httpClose(http);
    }
};

// Frees the single destination that cupsGetNamedDest returned.
struct Destination {
    cups_dest_t* dest = nullptr;
    Destination() = default;
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
    ~Destination()
    {
        if (dest)
            cupsFreeDests(1, dest);
    }
};

struct Options {
    int count = 0;
    cups_option_t* list = nullptr;
    Options() = default;
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    ~Options() { cupsFreeOptions(count, list); }
    // cupsAddOption returns the new count and may move the array, so both fields are updated
    // together, only through add.
    void add(const char* name, const char* value) { count = cupsAddOption(name, value, count, &list); }
};

// Owns the reply of cupsDoRequest, which stays null when no reply came.
struct Response {
    ipp_t* ipp = nullptr;
    Response() = default;
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;
    ~Response()
    {
        if (ipp)
            ippDelete(ipp);
    }
};

QString serverName()
{
    return QString::fromUtf8(cupsServer());
}

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

QString withServer(const QString& what)
{
    // Details start with the server libcups is configured for, so every box can show which service
    // was asked.
    return QStringLiteral("CUPS (%1): %2").arg(serverName(), what);
}

// A connection of our own (closed by its owner) rather than libcups' cached
// per-thread one, so a service that went away is seen at once. On failure
// `why` holds the system's reason.
bool connectToService(Connection& connection, QString* why)
{
    // errno is cleared first so that a non-zero value after a failure comes from this attempt.
    // Otherwise a stale strerror text could replace the libcups message.
    errno = 0;
    // Opens a blocking connection to the configured server, IPP port and encryption, over any
    // address family, with a 5000 ms limit on connecting.
    connection.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!connection.http && why) {
        const int error = errno;
        *why = error ? QString::fromLocal8Bit(std::strerror(error)) : lastError();
    }
    return connection.http != nullptr;
}

QPair<QByteArray, QByteArray> queueParts(const QString& queue)
{
    // Splits at the first slash: "hp/draft" gives ("hp", "draft") and "hp" gives ("hp", empty). An
    // instance name may itself hold slashes.
    const qsizetype slash = queue.indexOf(QLatin1Char('/'));
    return {(slash < 0 ? queue : queue.left(slash)).toUtf8(), slash < 0 ? QByteArray() : queue.mid(slash + 1).toUtf8()};
}

QString pagesText(int pages)
{
    // One page takes the singular noun; any other count takes the plural.
    return pages == 1 ? QStringLiteral("1 página") : QStringLiteral("%1 páginas").arg(pages);
}

} // namespace

// Reachable here means only that a connection could be opened; no request is sent.
PrintServiceState printServiceState()
{
    Connection connection;
    QString why;
    if (!connectToService(connection, &why))
        return {false, withServer(why)};
    return {true, withServer(QStringLiteral("ok"))};
}

QueueState queueState(const QString& queue)
{
    Connection connection;
    QString why;
    if (!connectToService(connection, &why))
        return {QueueState::Unreachable, withServer(why)};

    // Only the queue name goes into the printer URI; the instance part is not asked about.
    const QByteArray name = queueParts(queue).first;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     name.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons",
                                         "printer-is-accepting-jobs"};
    // The count 4 must match the number of entries in `wanted`.
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    Response response;
    // cupsDoRequest takes over and frees `request`. The status is read from cupsLastError right
    // after the call, before any other libcups call can replace it.
    response.ipp = cupsDoRequest(connection.http, request, "/");
    const ipp_status_t status = cupsLastError();
    // Not-found is tested before the generic test, so a missing queue gets its own condition. No
    // reply, or any status above the last successful one, counts as unreachable.
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
        return {QueueState::Missing, withServer(lastError())};
    if (!response.ipp || status > IPP_STATUS_OK_EVENTS_COMPLETE)
        return {QueueState::Unreachable, withServer(lastError())};

    ipp_attribute_t* state = ippFindAttribute(response.ipp, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting = ippFindAttribute(response.ipp, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t* message = ippFindAttribute(response.ipp, "printer-state-message", IPP_TAG_TEXT);
    ipp_attribute_t* reasons = ippFindAttribute(response.ipp, "printer-state-reasons", IPP_TAG_KEYWORD);
    QStringList words;
    // The state message is used only when it is present and non-empty. Reasons are joined with
    // commas, giving details such as "queue: message; printer-state-reasons: a,b".
    if (message && ippGetString(message, 0, nullptr) && *ippGetString(message, 0, nullptr))
        words << QString::fromUtf8(ippGetString(message, 0, nullptr));
    if (reasons) {
        QStringList list;
        for (int i = 0; i < ippGetCount(reasons); ++i)
            list << QString::fromUtf8(ippGetString(reasons, i, nullptr));
        words << QStringLiteral("printer-state-reasons: %1").arg(list.join(QLatin1Char(',')));
    }
    const QString details = QStringLiteral("%1: %2").arg(queue, words.join(QStringLiteral("; ")));

    // Rejecting is tested before Paused, so a stopped queue that also refuses jobs reports
    // Rejecting. A reply lacking both attributes ends as Ready.
    if (accepting && !ippGetBoolean(accepting, 0))
        return {QueueState::Rejecting, withServer(details)};
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
        return {QueueState::Paused, withServer(details)};
    return {QueueState::Ready, withServer(details)};
}

QString serviceUnreachableMessage()
{
    return QStringLiteral("O serviço de impressão não está respondendo: nenhuma impressora pode ser usada agora.\n\n"
                          "Você pode salvar o relatório em um arquivo PDF e imprimi-lo depois.");
}

QString serviceLostMessage()
{
    return QStringLiteral("O serviço de impressão parou de responder durante a impressão. "
                          "Nada foi enviado para a impressora.");
}

QString queueMessage(const QString& queue, QueueState::Condition condition)
{
    // Ready has no message and yields an empty string. Unreachable reuses the lost-service
    // message.
    switch (condition) {
    case QueueState::Paused:
        return QStringLiteral("A impressora \"%1\" está pausada: o relatório ficará na fila dela até que "
                              "seja retomada.\n\nEnviar o relatório para a fila mesmo assim?")
            .arg(queue);
    case QueueState::Rejecting:
        return QStringLiteral("A impressora \"%1\" não está aceitando trabalhos no momento. Nada foi impresso.")
            .arg(queue);
    case QueueState::Missing:
        return QStringLiteral("A impressora \"%1\" não existe no serviço de impressão. Nada foi impresso.").arg(queue);
    case QueueState::Unreachable:
        return serviceLostMessage();
    case QueueState::Ready:
        break;
    }
    return {};
}

QString jobSentMessage(const QString& queue, int pages)
{
    return QStringLiteral("Enviado para %1: %2").arg(queue, pagesText(pages));
}

int submitPdfJob(const QString& queue, const QString& pdfPath, const QString& jobName, const JobOptions& options)
{
    const auto [name, instance] = queueParts(queue);
    Connection connection;
    QString why;
    // A service that cannot be reached here is reported with the lost-service message and the
    // system's reason.
    if (!connectToService(connection, &why))
        throw PrintServiceError(serviceLostMessage(), withServer(why));

    Destination destination;
    destination.dest = cupsGetNamedDest(connection.http, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
    // A failed lookup whose last status is not-found, or a success status, means the service
    // answered but has no such destination, so the clerk is told the queue is missing. Any other
    // status means the service itself failed.
    if (!destination.dest) {
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
            throw PrintServiceError(queueMessage(queue, QueueState::Missing), withServer(lastError()));
        throw PrintServiceError(serviceLostMessage(), withServer(lastError()));
    }

    Options jobOptions;
    for (const auto& [key, value] : options)
        jobOptions.add(key.constData(), value.constData());
    // The instance's saved options (lpoptions) fill in what the dialog left.
    for (int i = 0; i < destination.dest->num_options; ++i) {
        const cups_option_t& o = destination.dest->options[i];
        // cupsGetOption returns null for a name not yet present. A saved option is therefore added
        // only where the dialog gave none, and the dialog's value wins.
        if (!cupsGetOption(o.name, jobOptions.count, jobOptions.list))
            jobOptions.add(o.name, o.value);
    }

    // The file is printed to dest->name, the queue part. The call returns the new job id, or 0
    // when the service refuses, which becomes a PrintServiceError.
    const int job = cupsPrintFile2(connection.http, destination.dest->name, QFile::encodeName(pdfPath).constData(),
                                   jobName.toUtf8().constData(), jobOptions.count, jobOptions.list);
    if (job <= 0)
        throw PrintServiceError(QStringLiteral("A impressora \"%1\" recusou o relatório. Nada foi impresso.").arg(queue),
                                withServer(lastError()));
    return job;
}

} // namespace kavro::report
