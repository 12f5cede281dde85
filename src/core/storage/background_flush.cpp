#include "core/storage/background_flush.h"

#include <system_error>

namespace kalvimo::storage {

BackgroundFlush::~BackgroundFlush() { (void)Stop(); }

void BackgroundFlush::Request()
{
    {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        requested_ = true;
    }
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            const std::lock_guard lock(mutex_);
            requested_ = false;
            return;
        }
    }
    wake_.notify_one();
}

int BackgroundFlush::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    const std::lock_guard lock(mutex_);
    return error_;
}

void BackgroundFlush::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        // A flush asked for is done also when stopping: the final flush
        // would have to wait for the same bytes.
        if (!requested_)
            return;
        requested_ = false;
        lock.unlock();
        const int error = platform::SyncData(handle_);
        lock.lock();
        if (error != 0 && error_ == 0)
            error_ = error;
    }
}

} // namespace kalvimo::storage
