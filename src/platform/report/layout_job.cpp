#include "platform/report/layout_job.h"

#include "platform/report/report.h"
#include "platform/report/report_error.h"

#include <QScopeGuard>

namespace kavro::report {

LayoutJob::LayoutJob(Report& report, QObject* parent) : QObject(parent), report_(report) {}

LayoutJob::~LayoutJob()
{
    if (worker_.joinable()) {
        cancel_ = true;
        worker_.join();
    }
}

bool LayoutJob::start()
{
    if (running_)
        return false;
    if (report_.running())
        throw ReportError(QStringLiteral("O relatório já está sendo gerado"));
    if (worker_.joinable())
        worker_.join(); // a run whose end is still on its way here
    cancel_ = false;
    running_ = true;
    // The clock is read here, on the report's thread: the worker reads
    // nothing a test or the window may change meanwhile.
    const QDateTime printTime = report_.clockTime();
    document_ = report_.newDocument(printTime);
    document_->setFinished(false);

    {
        const std::lock_guard lock(mutex_);
        inbox_ = {};
    }

    RunControl control;
    control.cancel = &cancel_;
    control.printTime = printTime;
    control.pageFinished = [this](const PagePtr& page) { deliver([&](Inbox& in) { in.pages.push_back(page); }); };
    worker_ = std::thread([this, control = std::move(control)] {
        bool cancelled = false;
        std::exception_ptr error;
        try {
            report_.layOut(control);
        } catch (const ReportCancelled&) {
            cancelled = true;
        } catch (...) {
            error = std::current_exception();
        }
        deliver([&](Inbox& in) {
            in.ended = true;
            in.cancelled = cancelled;
            in.error = error;
        });
    });
    return true;
}

void LayoutJob::deliver(const std::function<void(Inbox&)>& put)
{
    bool wasEmpty = false;
    {
        const std::lock_guard lock(mutex_);
        wasEmpty = inbox_.pages.empty() && !inbox_.ended;
        put(inbox_);
    }
    // One call per batch: while the last one has not been taken, it takes
    // this delivery too. It runs on this object's thread and dies with it.
    if (wasEmpty)
        QMetaObject::invokeMethod(this, "takeDelivery", Qt::QueuedConnection);
}

void LayoutJob::takeDelivery()
{
    // A receiver of pageAdded that opens a modal box lets this run again from
    // inside it: the call already taking keeps the order, it takes the rest.
    if (taking_)
        return;
    taking_ = true;
    const auto done = qScopeGuard([this] { taking_ = false; });
    for (;;) {
        Inbox in;
        {
            const std::lock_guard lock(mutex_);
            std::swap(in, inbox_);
        }
        if (in.pages.empty() && !in.ended)
            return;
        for (const PagePtr& page : in.pages) {
            if (!running_ || cancel_)
                break;
            document_->appendPage(*page);
            emit pageAdded(document_->pageCount());
        }
        if (in.ended) {
            end(in.cancelled, in.error);
            return;
        }
    }
}

void LayoutJob::cancel()
{
    if (running_)
        cancel_ = true;
}

void LayoutJob::end(bool cancelled, const std::exception_ptr& error)
{
    // The worker's last act was to send this: the join is immediate.
    worker_.join();
    running_ = false;
    std::shared_ptr<Document> document = std::move(document_);
    document_.reset();
    if (error && !cancel_) {
        emit failed(error);
        return;
    }
    // A stop asked for keeps nothing, even when the last page beat it.
    if (cancelled || cancel_) {
        emit stopped();
        return;
    }
    document->setFinished(true);
    document->shrinkToFit();
    document_ = document;
    report_.publish(document);
    emit finished(document);
}

} // namespace kavro::report
