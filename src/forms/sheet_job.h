#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>

class QThread;

namespace kavro::forms {

// Told after each part written (parts done, part count); false stops the writing.
using SheetProgress = std::function<bool(int done, int total)>;
// Writes the report a preview shows as a spreadsheet to `path`; false when
// `progress` stopped it (then no file is left). Runs on a worker thread and
// may only read what the finished layout left.
using SheetWriter = std::function<bool(const QString& path, const SheetProgress& progress)>;

// One spreadsheet being written on a worker thread while the window that
// asked for it stays live: where it stands for a status line, a stop that
// takes effect at the writer's next part, and the end told on the thread
// that started it.
class SheetJob : public QObject {
    Q_OBJECT
public:
    // `done` runs on the starting thread when the writing ended: written is
    // false when it was stopped; error holds what it threw.
    using Done = std::function<void(bool written, std::exception_ptr error)>;

    SheetJob(SheetWriter writer, QString path, Done done, QObject* parent = nullptr);
    // Stops the writing and waits for the worker.
    ~SheetJob() override;

    void start();
    // Asks the writer to stop and waits for the worker; `done` is not called.
    void stop();
    bool running() const;
    const QString& path() const { return path_; }
    int partsDone() const { return done_.load(); }
    int partCount() const { return total_.load(); }

private:
    SheetWriter writer_;
    QString path_;
    Done onDone_;
    QThread* thread_ = nullptr;
    std::atomic<int> done_{0};
    std::atomic<int> total_{0};
    std::atomic<bool> stop_{false};
    bool written_ = false;
    std::exception_ptr error_;
};

} // namespace kavro::forms
