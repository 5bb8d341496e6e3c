#pragma once

#include "platform/report/document.h"

#include <QDateTime>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace kavro::report {

class Report;

// Lays a report out on a worker thread while the calling thread takes the
// finished pages in order: the two work at once, the worker at most
// `capacity` pages ahead (it waits for room; the display lists in between
// stay few). For a thread with no event loop to keep alive, such as a
// command-line export writing the pages into a PDF.
//
// As with LayoutJob, the worker is the only user of the report, its
// pipelines and what its handlers touch until the stream has ended.
class PageStream {
public:
    PageStream(Report& report, int capacity);
    // A stream not read to its end stops the worker and waits for it.
    ~PageStream();
    PageStream(const PageStream&) = delete;
    PageStream& operator=(const PageStream&) = delete;

    // The next finished page, already part of document(); nullptr after the
    // last one (document() is then finished). Waits while the worker has not
    // finished it yet. The layout pass's error comes out of here.
    PagePtr next();
    // Stops the worker before its next band and waits for it; next() then
    // gives no more pages.
    void cancel();

    // The pages taken so far, with the report's paper, locale and print time.
    const std::shared_ptr<Document>& document() const { return document_; }

private:
    void put(const PagePtr& page);
    void stopWorker();

    Report& report_;
    const std::size_t capacity_;
    std::shared_ptr<Document> document_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PagePtr> queue_;
    bool done_ = false;
    std::exception_ptr error_;
    std::atomic<bool> cancel_ = false;
    std::thread worker_;
};

} // namespace kavro::report
