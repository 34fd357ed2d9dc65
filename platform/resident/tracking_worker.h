// Screen tracking beside the relay: the relay hands over each batch of the
// child's output after it has written it to the terminal, and a worker
// thread feeds it to the tracker, so that copying bytes to the terminal
// never waits for libvterm.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/resident/screen_tracker.h"

namespace pc::resident {

class TrackingWorker {
public:
    TrackingWorker(int rows, int cols);
    ~TrackingWorker();
    TrackingWorker(const TrackingWorker&) = delete;
    TrackingWorker& operator=(const TrackingWorker&) = delete;

    // Queue bytes for the tracker; returns at once.
    void post(std::string_view bytes);
    // Waits until every posted byte has been tracked, then runs f on the
    // tracker with the worker held off.
    void with_tracker(const std::function<void(ScreenTracker&)>& f);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::string queued_;
    bool feeding_ = false;
    bool stopping_ = false;
    std::atomic<bool> abandon_ = false; // stop tracking mid-batch
    ScreenTracker tracker_;
    std::thread thread_; // last: starts after everything it uses
};

} // namespace pc::resident
