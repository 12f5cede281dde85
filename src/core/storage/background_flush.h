#pragma once
// Flushes a file that is being written to the disk on a thread of its own,
// while the bytes after are still being produced: the flush at the end of a
// large file then waits for the last stretch only. (The disk's cache is
// emptied by the system on each flush; doing that in the background while
// the ranking and writing go on keeps it out of the time the user waits.)
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/platform/platform.h"

namespace kalvimo::storage {

class BackgroundFlush {
public:
    explicit BackgroundFlush(platform::FileHandle handle) : handle_(handle) {}
    // Waits for a flush under way; the file must stay open until then.
    ~BackgroundFlush();
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;

    // Asks for a flush of what has been written so far; returns at once. A
    // flush asked for while one runs comes after it. Without a thread (the
    // system gives none) nothing happens: the final flush does it all.
    void Request();
    // Waits for the flush asked for last and ends the thread; the errno of
    // a flush that failed, else 0.
    // A failed flush may have cleared the error that a later flush of the
    // same file would report, so it must not be lost.
    int Stop();

private:
    void Run();

    platform::FileHandle handle_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    int error_ = 0;
    std::thread thread_;
};

} // namespace kalvimo::storage
