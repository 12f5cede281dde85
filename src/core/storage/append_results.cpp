#include "core/storage/append_results.h"

#include <memory>
#include <utility>

#include "core/platform/platform.h"
#include "core/storage/seen_files.h"
#include "core/results/text_file.h"

namespace kalvimo {

namespace {

// The present file is copied this much at a time.
constexpr size_t kCopyChunk = ResultWriter::kBlockSize;

// Hands bytes on to the save's temporary and counts their lines as the
// reader does: every CR ends a line, and every LF that does not follow a CR;
// a last line without a line end counts too.
class LineCountingSink : public ByteSink {
public:
    explicit LineCountingSink(ByteSink& out) : out_(out) {}

    void Write(const char* data, size_t size) override
    {
        out_.Write(data, size);
        if (size == 0)
            return;
        // The first byte with the last one written before, the rest in one count.
        if (data[0] == '\r' || (data[0] == '\n' && last_ != '\r'))
            ++ends_;
        ends_ += CountLineEnds(data, 1, size);
        last_ = data[size - 1];
        written_ += size;
    }

    // Whether the bytes so far end with a line end (or are none at all).
    bool AtLineStart() const { return written_ == 0 || last_ == '\r' || last_ == '\n'; }
    int64_t Lines() const { return ends_ + (AtLineStart() ? 0 : 1); }

private:
    ByteSink& out_;
    int64_t ends_ = 0;
    uint64_t written_ = 0;
    char last_ = 0;
};

} // namespace

struct ResultsAppend::State {
    std::string path;
    int64_t count = 0;
    std::function<void(ByteSink&)> produce;
    SeenFiles* seen = nullptr;
    Host* host = nullptr;
    bool present = false;
    int64_t held = 0;

    void Write(ByteSink& sink)
    {
        LineCountingSink out(sink);
        // Remembered before the file is opened: whatever another program
        // does to it from here on is seen by the save's last check.
        if (seen)
            seen->RememberBeforeRead(path);
        if (platform::StatusOf(path).exists) {
            FileReader file(path);
            const std::unique_ptr<char[]> chunk(new char[kCopyChunk]);
            while (const size_t got = file.Read(chunk.get(), kCopyChunk)) {
                out.Write(chunk.get(), got);
                if (host)
                    host->ProcessMessages();
            }
        }
        if (!out.AtLineStart() && count > 0)
            out.Write("\r\n", 2);
        produce(out);
        held = out.Lines() / 2;
    }
};

ResultsAppend::ResultsAppend(const std::string& path, int64_t count, std::function<void(ByteSink&)> produce,
                             SeenFiles* seen, Host* host)
    : state_(std::make_shared<State>())
{
    State& s = *state_;
    s.path = path;
    s.count = count;
    s.produce = std::move(produce);
    s.seen = seen;
    s.host = host;
    // A folder, FIFO or device is refused now, with the reader's message,
    // before any file of the save is written.
    s.present = platform::StatusOf(path).exists;
    if (s.present)
        FileReader refusesAnythingButARegularFile(path);
}

bool ResultsAppend::Needed() const { return state_->count > 0 || !state_->present; }

SaveItem ResultsAppend::Item() const
{
    return {state_->path, [state = state_](ByteSink& sink) { state->Write(sink); }};
}

int64_t ResultsAppend::Appended() const { return state_->count; }

int64_t ResultsAppend::Held() const { return state_->held; }

} // namespace kalvimo
