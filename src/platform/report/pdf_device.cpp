#include "platform/report/pdf_device.h"

#include "platform/report/document.h"
#include "platform/report/pdf_join.h"
#include "platform/report/pdf_outline.h"
#include "platform/report/report_error.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace kavro::report {

namespace {
constexpr int kPdfResolution = 1200;
}

void setUpPdfWriter(QPdfWriter& writer, const Document& document, bool archival)
{
    writer.setTitle(document.documentName());
    writer.setCreator(QStringLiteral("KAVRO R213"));
    // Qt's PDF/A-1b: fonts embedded, XMP metadata naming the conformance, an
    // sRGB output intent, no transparency.
    if (archival)
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
}

namespace {

// Pages per part below which drawing in parts costs more (fonts embedded
// again, the join) than the second core gains.
constexpr int kMinPagesPerPart = 200;

// Draws pages [first, end) into `device` as PDF, telling `pageDone` after
// each; false when `pageDone` stopped it.
bool paintPdf(const Document& document, QIODevice& device, const QString& path, int first, int end,
              const std::function<bool(int page)>& pageDone)
{
    QPdfWriter writer(&device);
    setUpPdfWriter(writer, document, document.archivalPdf());
    writer.setResolution(kPdfResolution);
    const QSizeF size = document.pageSizeMm();
    const QPageSize pageSize(size.width() <= size.height() ? size : size.transposed(), QPageSize::Millimeter);
    writer.setPageLayout(QPageLayout(pageSize,
                                     size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Não foi possível iniciar o PDF '%1'").arg(path));
    for (int i = first; i < end; ++i) {
        if (i > first)
            writer.newPage();
        document.paintPage(i, painter);
        if (pageDone && !pageDone(i)) {
            painter.end();
            return false;
        }
    }
    painter.end();
    return true;
}

// Draws every page into `device` on the calling thread.
bool paintPdf(const Document& document, QIODevice& device, const QString& path, const PdfProgress& progress)
{
    const int count = document.pageCount();
    return paintPdf(document, device, path, 0, count, [&](int page) { return !progress || progress(page + 1, count); });
}

// Draws the pages in as many runs as `devices`, each on its own thread into
// its device, while the calling thread tells `progress` the pages done so
// far. Every thread has ended when it returns; a thread's failure is thrown
// here. False when `progress` stopped it.
bool paintPdfParts(const Document& document, const std::vector<QIODevice*>& devices, const QString& path,
                   const PdfProgress& progress)
{
    const int count = document.pageCount();
    const int parts = static_cast<int>(devices.size());
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    int running = parts;
    bool stop = false;
    std::exception_ptr error;

    std::vector<std::unique_ptr<QThread>> threads;
    // However this ends (a throwing `progress` included), no drawing thread
    // outlives the pages and devices it uses.
    const auto joinThreads = qScopeGuard([&] {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        for (auto& thread : threads)
            thread->wait();
    });
    for (int k = 0; k < parts; ++k) {
        const int first = static_cast<int>(qint64(count) * k / parts);
        const int end = static_cast<int>(qint64(count) * (k + 1) / parts);
        QIODevice* device = devices[static_cast<std::size_t>(k)];
        threads.emplace_back(QThread::create([&, device, first, end] {
            try {
                paintPdf(document, *device, path, first, end, [&](int) {
                    const std::lock_guard lock(mutex);
                    ++done;
                    changed.notify_all();
                    return !stop;
                });
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!error)
                    error = std::current_exception();
                stop = true;
            }
            const std::lock_guard lock(mutex);
            --running;
            changed.notify_all();
        }));
        threads.back()->start();
    }

    bool stopped = false;
    {
        std::unique_lock lock(mutex);
        int told = 0;
        for (;;) {
            changed.wait(lock, [&] { return done != told || running == 0; });
            if (done == told)
                break; // every thread has ended and every page was told
            told = done;
            if (progress && !stop) {
                lock.unlock();
                const bool go = progress(told, count);
                lock.lock();
                if (!go)
                    stop = stopped = true;
            }
        }
    }
    for (auto& thread : threads)
        thread->wait();
    const std::lock_guard lock(mutex);
    if (error)
        std::rethrow_exception(error);
    return !stopped;
}

// How many parts to draw the document in.
int partsFor(const Document& document, int asked)
{
    const int count = document.pageCount();
    if (asked > 0)
        return std::clamp(asked, 1, count);
    return std::clamp(std::min(QThread::idealThreadCount(), count / kMinPagesPerPart), 1, count);
}

// Draws the document in parts on worker threads, each into memory, and joins
// them with the outline into `device`. False when `progress` stopped it.
bool writePdfInParts(const Document& document, QIODevice& device, const QString& path, const PdfProgress& progress,
                     int parts)
{
    std::vector<QByteArray> bytes(static_cast<std::size_t>(parts));
    {
        std::vector<std::unique_ptr<QBuffer>> buffers;
        std::vector<QIODevice*> devices;
        for (QByteArray& b : bytes) {
            buffers.push_back(std::make_unique<QBuffer>(&b));
            buffers.back()->open(QIODevice::WriteOnly);
            devices.push_back(buffers.back().get());
        }
        if (!paintPdfParts(document, devices, path, progress))
            return false;
    }
    joinPdfs(bytes, document.outline(), device);
    return true;
}

} // namespace

bool writePdf(const Document& document, const QString& path, const PdfProgress& progress, int parts)
{
    if (document.pageCount() == 0)
        throw ReportError(QStringLiteral("O relatório não tem páginas para gravar em '%1'").arg(path));
    const QFileInfo target(path);
    if (target.exists() && target.isDir())
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': é uma pasta").arg(path));
    parts = partsFor(document, parts);

    // Written under a temporary name beside the target and renamed at the end:
    // a failure never leaves a partial PDF under the target's name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': %2").arg(path, file.errorString()));

    if (parts > 1) {
        if (!writePdfInParts(document, file, path, progress, parts)) {
            file.cancelWriting();
            return false;
        }
    } else if (document.outline().empty()) {
        if (!paintPdf(document, file, path, progress)) {
            file.cancelWriting();
            return false;
        }
    } else {
        // Qt's PDF writer has no bookmarks: the pages go to a scratch file
        // beside the target first; its bytes are copied into the target and
        // the outline, written by qpdf, follows them.
        QTemporaryFile pages(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        if (!pages.open())
            throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': %2").arg(path, pages.errorString()));
        if (!paintPdf(document, pages, path, progress)) {
            file.cancelWriting();
            return false;
        }
        if (!pages.flush())
            throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': %2").arg(path, pages.errorString()));
        copyPdfWithBookmarks(pages.fileName(), document.outline(), file);
    }
    if (!file.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF '%1': %2").arg(path, file.errorString()));
    return true;
}

} // namespace kavro::report
