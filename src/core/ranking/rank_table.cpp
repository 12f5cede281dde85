#include "core/ranking/rank_table.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "core/errors.h"
#include "core/ranking/sorts.h"

namespace kalvimo {

namespace {
void CheckCount(const ResultStore& store, const ResultTable& table, int32_t count)
{
    if (count > table.Capacity() || count > store.WorkTable.Capacity())
        throw InternalError("Sortierung von " + std::to_string(count) + " Results über die Größe einer Tabelle hinaus");
}

// CheckCount, and that the first n of the count can be written.
void CheckCountAndWritten(const ResultStore& store, const ResultTable& table, int32_t count, int32_t n)
{
    CheckCount(store, table, count);
    if (n < 0 || n > count)
        throw InternalError("Schreiben von " + std::to_string(n) + " der " + std::to_string(count) +
                            " sortierten Results");
}

// Writes the settled stretch of a table being ranked on a thread of its own,
// while the ranking goes on with the records behind it: the two never touch
// the same record, and the writing changes no line's reference count. The
// writing calls no host (it is not on the host's thread). Where no thread
// can be had, the stretches are written when they are settled.
class SettledWriter {
public:
    SettledWriter(const TResult* entries, int32_t n, ByteSink& sink) : entries_(entries), n_(n), writer_(sink, nullptr)
    {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // Written on this thread instead.
        }
    }
    ~SettledWriter() { Stop(); }
    SettledWriter(const SettledWriter&) = delete;
    SettledWriter& operator=(const SettledWriter&) = delete;

    // Records 1..settled are in their final places. Throws the writing's
    // error, which stops the ranking.
    void Settled(int32_t settled)
    {
        settled = std::min(settled, n_);
        if (!thread_.joinable()) {
            WriteUpTo(settled);
            return;
        }
        const std::lock_guard lock(mutex_);
        if (error_)
            std::rethrow_exception(error_);
        settled_ = std::max(settled_, settled);
        wake_.notify_one();
    }

    // All n are settled: waits until they are written and hands the rest to
    // the sink; throws the writing's error.
    void Finish()
    {
        Settled(n_);
        Stop();
        if (error_)
            std::rethrow_exception(error_);
        writer_.Finish();
    }

private:
    void WriteUpTo(int32_t upTo)
    {
        if (upTo > written_) {
            writer_.Write(entries_, written_ + 1, upTo);
            written_ = upTo;
        }
    }

    void Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return settled_ > written_ || stopping_; });
            if (settled_ <= written_)
                return; // stopping, and all settled is written
            const int32_t upTo = settled_;
            lock.unlock();
            try {
                WriteUpTo(upTo);
            } catch (...) {
                lock.lock();
                error_ = std::current_exception();
                return;
            }
            lock.lock();
        }
    }

    const TResult* entries_;
    const int32_t n_;
    ResultWriter writer_;
    int32_t written_ = 0; // by the writing thread only, once it runs
    std::mutex mutex_;
    std::condition_variable wake_;
    int32_t settled_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::thread thread_; // last: starts when everything above is ready
};
} // namespace

void RankTable(ResultStore& store, ResultTable& table, int32_t count, SortKey key, Host* host,
               std::span<uint8_t> companion)
{
    if (count <= 1)
        return;
    CheckCount(store, table, count);
    // Moving the entries into WorkTable, ranking them there and moving them
    // back leaves every table as ranking them where they are: the sort's
    // order depends only on the entries, and WorkTable would get its own
    // entries back. So they are ranked in place, which touches no page of
    // WorkTable and walks the entries once less each way.
    (key == SortKey::Percent ? SortByPercent : SortByPoints)(table, count, host, companion, {});
}

void RankTableAndWrite(ResultStore& store, ResultTable& table, int32_t count, SortKey key, int32_t n, ByteSink& sink,
                       Host* host)
{
    CheckCountAndWritten(store, table, count, n);
    SettledWriter writer(table.Entries(count), n, sink);
    if (count > 1)
        (key == SortKey::Percent ? SortByPercent : SortByPoints)(table, count, host, {},
                                                                 [&](int32_t settled) { writer.Settled(settled); });
    writer.Finish();
}

void RankFirstAndWrite(ResultStore& store, ResultTable& table, int32_t count, SortKey key, int32_t n, ByteSink& sink,
                       Host* host)
{
    CheckCountAndWritten(store, table, count, n);
    if (count > 1)
        (key == SortKey::Percent ? SortFirstByPercent : SortFirstByPoints)(table, count, n, host);
    WriteResults(table, n, sink, nullptr);
}

} // namespace kalvimo
