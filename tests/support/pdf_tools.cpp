/*
 * Wraps the command-line PDF readers pdftotext, pdfinfo, pdffonts and qpdf for tests. Each result
 * comes back as a Read holding a value and a failure text, which callers check with ok(). Each
 * reader first goes through missingFile, so an absent or zero-length PDF is reported as such
 * rather than through the tool's own error. reportText builds on pdfText by masking print times,
 * and pdfPageCount builds on pdfInfo by parsing its Pages line.
 */
#include "support/pdf_tools.h"

#include "support/run_program.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

namespace testsupport {

namespace {

// The file must exist and have content before a reader is asked about it: a
// missing file is named as such, not as the reader's own message.
QString missingFile(const QString& path)
{
    const QFileInfo f(path);
    if (!f.isFile())
        return QStringLiteral("%1 was not written").arg(path);
    if (f.size() == 0)
        return QStringLiteral("%1 is empty").arg(path);
    return {};
}

Read<QString> readerText(const QString& program, const QStringList& args, const QString& path)
{
    Read<QString> r;
    r.failure = missingFile(path);
    if (!r.ok())
        return r;
    // The tool's output is decoded as UTF-8 and stored even when the run failed, so callers can
    // still see what was printed.
    const ProgramOutput out = programOutput(program, args + QStringList{path});
    r.failure = out.failure;
    r.value = QString::fromUtf8(out.out);
    return r;
}

} // namespace

Read<QString> pdfText(const QString& path, PdfTextMode mode)
{
    Read<QString> r;
    r.failure = missingFile(path);
    if (!r.ok())
        return r;
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (mode == PdfTextMode::Layout)
        args << QStringLiteral("-layout");
    // The trailing - sends the text to stdout, so no output file is written beside the PDF.
    // reportText asks for Layout mode to keep column positions.
    const ProgramRun run = runProgram(QStringLiteral("pdftotext"), args + QStringList{path, QStringLiteral("-")});
    r.value = QString::fromUtf8(run.out);
    r.failure = run.failure;
    // Blank pages come out as bare form feeds: no text at all is no reading.
    if (r.ok() && r.value.trimmed().isEmpty())
        r.failure = QStringLiteral("pdftotext read no text from %1").arg(path);
    return r;
}

QStringList pdfPages(const QString& text)
{
    // Pages are separated by form feeds, and the text ends with one, so the empty tail is dropped.
    // For example, A\fB\f splits into A, B and an empty tail, giving two pages; text without form
    // feeds gives one page.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString maskPrintTime(QString text, const QString& mark)
{
    // Matches day/month/year hour:minute with optional seconds, so two runs of the same report
    // compare equal once the print time is replaced by the mark.
    static const QRegularExpression printTime(QStringLiteral(R"(\d\d/\d\d/\d{4} \d\d:\d\d(:\d\d)?)"));
    return text.replace(printTime, mark);
}

Read<QString> reportText(const QString& path)
{
    Read<QString> r = pdfText(path, PdfTextMode::Layout);
    r.value = maskPrintTime(r.value);
    return r;
}

Read<int> pdfPageCount(const QString& path)
{
    const Read<QString> info = pdfInfo(path);
    // The count starts at 0 and carries pdfinfo's failure, so a failed read returns 0 along with
    // the reason.
    Read<int> r{0, info.failure};
    if (!r.ok())
        return r;
    static const QRegularExpression pages(QStringLiteral(R"(^Pages:\s+(\d+)\s*$)"), QRegularExpression::MultilineOption);
    const auto m = pages.match(info.value);
    if (!m.hasMatch())
        r.failure = QStringLiteral("pdfinfo names no page count for %1").arg(path);
    // With no match, captured(1) is empty and toInt gives 0, so the value is 0 alongside the
    // failure.
    r.value = m.captured(1).toInt();
    return r;
}

Read<QString> pdfInfo(const QString& path, const QStringList& args)
{
    return readerText(QStringLiteral("pdfinfo"), args, path);
}

Read<QString> pdfFonts(const QString& path)
{
    return readerText(QStringLiteral("pdffonts"), {}, path);
}

Read<QJsonObject> qpdfJson(const QString& path, const QString& key)
{
    const Read<QString> out = readerText(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=") + key}, path);
    Read<QJsonObject> r{{}, out.failure};
    if (!r.ok())
        return r;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out.value.toUtf8(), &error);
    // A JSON parse error and a document lacking the requested key both count as failure, and the
    // message includes the parser's error text.
    if (error.error != QJsonParseError::NoError || !doc.object().contains(key))
        r.failure = QStringLiteral("qpdf --json of %1 holds no '%2': %3").arg(path, key, error.errorString());
    r.value = doc.object();
    return r;
}

QString qpdfCheck(const QString& path)
{
    const QString missing = missingFile(path);
    if (!missing.isEmpty())
        return missing;
    const ProgramRun r = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // qpdf writes its findings on stdout; exit 0 only when there are none.
    return r.ok() ? QString() : r.failure + QLatin1Char('\n') + QString::fromUtf8(r.out.right(2000));
}

} // namespace testsupport
