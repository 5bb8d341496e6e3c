/*
 * Runs the report's layout on a worker thread and hands its pages to the caller through a queue
 * bounded by capacity_, guarded by one mutex and condition variable. The worker's pageFinished
 * callback calls put(), which blocks while the queue is full. next() pops pages into the document
 * and, at the end or on an error, joins the worker. Setting cancel_ makes put() throw
 * ReportCancelled so layOut unwinds; the worker then sets done_.
 */
#include "platform/report/page_stream.h"

#include "platform/report/report.h"
#include "platform/report/report_error.h"

#include <algorithm>

namespace kavro::report {

PageStream::PageStream(Report& report, int capacity)
    : report_(report), capacity_(static_cast<std::size_t>(std::max(1, capacity)))
{
    if (report_.running())
        throw ReportError(QStringLiteral("O relatório já está sendo gerado"));
    const QDateTime printTime = report_.clockTime();
    document_ = report_.newDocument(printTime);
    // The document stays unfinished until next() finds the worker done with an empty queue.
    document_->setFinished(false);

    RunControl control;
    control.cancel = &cancel_;
    control.printTime = printTime;
    control.pageFinished = [this](const PagePtr& page) { put(page); };
    worker_ = std::thread([this, control = std::move(control)] {
        std::exception_ptr error;
        try {
            report_.layOut(control);
        } catch (const ReportCancelled&) {
        } catch (...) {
            error = std::current_exception();
        }
        // ReportCancelled is swallowed above, so a cancelled run leaves error_ empty; any other
        // failure waits here for next() to rethrow it on the reading thread.
        const std::lock_guard lock(mutex_);
        done_ = true;
        error_ = error;
        changed_.notify_all();
    });
}

PageStream::~PageStream()
{
    stopWorker();
}

void PageStream::put(const PagePtr& page)
{
    std::unique_lock lock(mutex_);
    // Waits for room in the queue; throwing out of this callback is how a cancel stops the layout
    // pass partway through.
    changed_.wait(lock, [this] { return queue_.size() < capacity_ || cancel_; });
    if (cancel_)
        throw ReportCancelled();
    queue_.push_back(page);
    changed_.notify_all();
}

PagePtr PageStream::next()
{
    PagePtr page;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !queue_.empty() || done_ || cancel_; });
        if (cancel_)
            return nullptr;
        // The error is checked before the queue, so pages still queued behind a failure are
        // dropped rather than handed out.
        if (error_) {
            const std::exception_ptr error = error_;
            error_ = nullptr;
            queue_.clear();
            lock.unlock();
            stopWorker();
            std::rethrow_exception(error);
        }
        if (queue_.empty()) {
            lock.unlock();
            stopWorker();
            document_->setFinished(true);
            document_->shrinkToFit();
            return nullptr;
        }
        page = queue_.front();
        queue_.pop_front();
        changed_.notify_all();
    }
    document_->appendPage(*page);
    return page;
}

void PageStream::cancel()
{
    {
        const std::lock_guard lock(mutex_);
        cancel_ = true;
        queue_.clear();
        changed_.notify_all();
    }
    stopWorker();
}

void PageStream::stopWorker()
{
    if (!worker_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        // A worker that already finished keeps cancel_ false, so later next() calls still take the
        // end-of-stream path.
        if (!done_)
            cancel_ = true;
        changed_.notify_all();
    }
    worker_.join();
}

} // namespace kavro::report
