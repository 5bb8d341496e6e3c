#pragma once

// Holds a report's worker thread inside a band handler until the test lets
// it go: what the GUI thread shows while the layout is under way is then
// checked at a known point, without sleeping.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fixtures {

// Holds the worker inside a band handler until the test lets it go.
class Gate {
public:
    // Worker side.
    void pass()
    {
        std::unique_lock lock(mutex_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Test side.
    bool arrived(int timeoutMs = 20000)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return arrived_; });
    }
    void open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool open_ = false;
};

} // namespace fixtures
