/*
 * Runs a SheetWriter on a QThread, sharing the progress counters and the stop flag with it through
 * atomics. The worker stores the writer's result or exception. QThread::finished, delivered
 * through this object's event loop, joins and deletes the thread, then reports to onDone_. stop()
 * sets the flag, drops onDone_ and joins at once, so a stopped job reports nothing.
 */
#include "forms/sheet_job.h"

#include <QThread>

namespace kavro::forms {

SheetJob::SheetJob(SheetWriter writer, QString path, Done done, QObject* parent)
    : QObject(parent), writer_(std::move(writer)), path_(std::move(path)), onDone_(std::move(done))
{
}

SheetJob::~SheetJob()
{
    stop();
}

void SheetJob::start()
{
    // A second start while a worker exists is ignored.
    if (thread_)
        return;
    thread_ = QThread::create([this] {
        try {
            written_ = writer_(path_, [this](int done, int total) {
                done_.store(done);
                total_.store(total);
                // Returning false once stop() set the flag asks the writer to quit at its next
                // part.
                return !stop_.load();
            });
        } catch (...) {
            error_ = std::current_exception();
        }
    });
    // The worker's end reaches this object's thread through its event loop.
    connect(thread_, &QThread::finished, this, [this] {
        // The thread is already gone when stop() joined and deleted it before this queued call
        // arrived.
        if (!thread_)
            return;
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
        if (onDone_)
            onDone_(written_ && !stop_.load(), error_);
    });
    thread_->start();
}

void SheetJob::stop()
{
    if (!thread_)
        return;
    stop_.store(true);
    // Cleared before the join, so the finished handler that may follow finds no callback.
    onDone_ = nullptr;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

bool SheetJob::running() const
{
    return thread_ != nullptr;
}

} // namespace kavro::forms
