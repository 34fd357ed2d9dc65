// The worker takes whatever has queued up in one swap, so a busy child is
// tracked in large batches and the relay only ever appends to a string.
#include "platform/resident/tracking_worker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pc::resident {

namespace {

// A child that writes faster than libvterm parses is held to libvterm's
// pace beyond this much untracked output, so memory stays bounded.
constexpr std::size_t MAX_QUEUED = std::size_t(64) << 20;

} // namespace

TrackingWorker::TrackingWorker(int rows, int cols)
    : tracker_(rows, cols), thread_([this] { run(); })
{
}

TrackingWorker::~TrackingWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queued_.clear(); // nobody will look at the screen again
    }
    abandon_ = true;
    wake_.notify_one();
    thread_.join();
}

void TrackingWorker::post(std::string_view bytes)
{
    if (bytes.empty())
        return;
    {
        std::unique_lock lock(mutex_);
        drained_.wait(lock, [this] { return queued_.size() < MAX_QUEUED; });
        queued_.append(bytes);
    }
    wake_.notify_one();
}

void TrackingWorker::with_tracker(const std::function<void(ScreenTracker&)>& f)
{
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [this] { return queued_.empty() && !feeding_; });
    f(tracker_);
}

void TrackingWorker::run()
{
    // The relay and the child come first: tracking catches up when they rest.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
    std::string batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (queued_.empty() && stopping_)
            return;
        batch.clear();
        batch.swap(queued_);
        feeding_ = true;
        lock.unlock();
        constexpr std::size_t SLICE = 1 << 20;
        for (std::size_t at = 0; at < batch.size() && !abandon_; at += SLICE)
            tracker_.feed(std::string_view(batch).substr(at, SLICE));
        lock.lock();
        feeding_ = false;
        drained_.notify_all();
    }
}

} // namespace pc::resident
