#pragma once
// Results appended to a file (results.dup) with the safety of any save: the
// file's present bytes are copied into the save's temporary beside it, the
// new results are written behind them, and the whole file is flushed and put
// in place by SaveAsWhole, recovery record and all. Until then the old file
// stays as it was.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/host.h"
#include "core/results/writer.h"
#include "core/storage/save_set.h"

namespace kalvimo {

class SeenFiles;

// One append, made before the save that writes it. The save may hold other
// items too (kalvimo-cli writes its -o file in the same save).
class ResultsAppend {
public:
    // count results, which produce writes in the two-line format, go behind
    // what the file at path holds. Only a regular file is appended to: a
    // folder, a FIFO or a device there throws IoError with the reader's
    // message, and nothing is written. With seen given, the file is
    // remembered in it right before it is copied, so that a change by another
    // program between the copy and the replacement makes the save refuse
    // (ChangedOnDiskError) instead of losing that change. host (may be null)
    // keeps the window alive while a large file is copied.
    ResultsAppend(const std::string& path, int64_t count, std::function<void(ByteSink&)> produce, SeenFiles* seen,
                  Host* host);

    // Whether the file has to be written: not when nothing is appended to a
    // file that is there, which then stays untouched. An absent file is
    // created, empty when there is nothing to append.
    bool Needed() const;
    // The item to put into the save. It writes the present bytes, a CR LF
    // when they do not end with a line end (so that no line is joined to
    // another), and then the new results.
    SaveItem Item() const;
    // The results appended.
    int64_t Appended() const;
    // How many results the file holds once the item has been written: its
    // lines as the reader counts them (CR LF, a lone LF or a lone CR ends a
    // line), halved.
    int64_t Held() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kalvimo
