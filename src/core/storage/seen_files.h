#pragma once
// What this run last saw at each file path: the file as it was just before
// it was read, or as this run last wrote it, or that there was none. A save
// compares with it before it replaces or deletes a file, so that results
// another program (the client) added meanwhile are not overwritten.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/platform/platform.h"

namespace kalvimo {

// A save refused because a file changed on disk since this run saw it;
// nothing has been written.
class ChangedOnDiskError : public IoError {
public:
    explicit ChangedOnDiskError(const std::string& message) : IoError(message) {}
};

class SeenFiles {
public:
    // hashWritten: what this run writes is remembered with its check sum, so
    // that a later change keeping size and time is caught too. A program
    // that ends after its one save has no later save to guard and saves the
    // cost.
    explicit SeenFiles(bool hashWritten = true) : hashWritten_(hashWritten) {}
    bool HashesWritten() const { return hashWritten_; }

    // Before the file at path is read: its state now, or that it is absent.
    // A modification time too close to now to tell a later change apart is
    // backed by a check sum of the content.
    void RememberBeforeRead(const std::string& path);
    // This run has just put bytes with the given check sum at path (the
    // check sum is kept only when HashesWritten()). With status, the file as
    // this run put it there (its temporary just before it was put in place),
    // so that what another program wrote since counts as a change.
    void RememberWritten(const std::string& path, uint64_t hash, const platform::FileStatus* status = nullptr);
    // The read of the file at path ended with a line that belongs to no
    // result (line number line): the client may still be writing it. Until
    // the file is read again or written, it must not be replaced.
    void RememberLoneLastLine(const std::string& path, int64_t line);
    // The line of RememberLoneLastLine, 0 when there is none.
    int64_t LoneLastLine(const std::string& path) const;
    // This run has just deleted the file at path.
    void RememberAbsent(const std::string& path);

    // Whether the file at path differs from what this run last saw there. A
    // path never seen has not changed; a file that appeared where none was,
    // or vanished, has.
    // Without content, only size, time and identity are compared: cheap,
    // and enough to refuse early; the content check comes on top.
    bool Changed(const std::string& path, bool content = true) const;
    // The message for the first changed path of the list, empty when none changed.
    std::string FirstChange(const std::vector<std::string>& paths, bool content = true) const;

private:
    struct Seen {
        bool present = false;
        uint64_t size = 0;
        int64_t mtimeNs = 0;
        uint64_t device = 0;
        uint64_t inode = 0;
        bool hashed = false;
        uint64_t hash = 0;
        int64_t loneLastLine = 0;
    };
    void Remember(const std::string& path, bool hashed, uint64_t hash, const platform::FileStatus& now);

    std::map<std::string, Seen> seen_;
    bool hashWritten_ = true;
};

// "Die Datei '<path>' wurde geändert ... neu einlesen ("Daten lesen") ..."
std::string ChangedOnDiskMessage(const std::string& path);
// Why a file that ends with half a result is not replaced.
std::string LoneLastLineMessage(const std::string& path, int64_t line);

} // namespace kalvimo
