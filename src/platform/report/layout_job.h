#pragma once

#include "platform/report/document.h"

#include <QObject>
#include <functional>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace kavro::report {

class Report;

// Lays a report out on a worker thread and hands its finished pages, one by
// one, to the thread the job lives on (the GUI's), where they build
// document(): a window shows the first page while the rest are still being
// laid out, and never waits for the layout.
//
// While the job runs, the worker is the only user of the report, its
// pipelines and whatever its band handlers touch (their queries and the
// connection under them): the owner starts nothing else on them until the
// job has ended. Every signal is sent on the job's own thread.
class LayoutJob : public QObject {
    Q_OBJECT
public:
    explicit LayoutJob(Report& report, QObject* parent = nullptr);
    // A job still running is stopped and waited for (the band it is on).
    ~LayoutJob() override;

    Report& report() const { return report_; }

    // Starts a layout pass; false (nothing started) while one runs.
    bool start();
    // Asks the worker to stop before its next band: stopped() follows, and
    // nothing of the run is kept. Pages still on their way are dropped.
    void cancel();
    bool running() const { return running_; }
    bool cancelling() const { return running_ && cancel_; }

    // The pages that have arrived; during a run the page-count variables on
    // them print "?" (the total is not known yet).
    std::shared_ptr<Document> document() const { return document_; }

signals:
    // A page has arrived: document() holds pageCount pages.
    void pageAdded(int pageCount);
    // Exactly one of these ends every run started. After finished the
    // report's document() is the job's too; after failed and stopped the
    // report keeps the document of its last complete run.
    void finished(const std::shared_ptr<kavro::report::Document>& document);
    void failed(const std::exception_ptr& error);
    void stopped();

private:
    // What the worker has handed over and not yet taken here. The pages and
    // the outcome cross under this object's own lock; the queued call that
    // follows only says there is something to take.
    struct Inbox {
        std::deque<PagePtr> pages;
        bool ended = false;
        bool cancelled = false;
        std::exception_ptr error;
    };
    Q_INVOKABLE void takeDelivery();
    void deliver(const std::function<void(Inbox&)>& put);
    void end(bool cancelled, const std::exception_ptr& error);

    Report& report_;
    std::shared_ptr<Document> document_;
    std::thread worker_;
    std::mutex mutex_;
    Inbox inbox_;
    std::atomic<bool> cancel_ = false;
    bool running_ = false;
    bool taking_ = false;
};

} // namespace kavro::report
