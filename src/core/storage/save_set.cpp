#include "core/storage/save_set.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "core/errors.h"
#include "core/storage/safe_write.h"
#include "core/storage/save_record.h"
#include "core/storage/seen_files.h"
#include "core/storage/temp_file.h"
#include "core/results/text_file.h"

namespace kalvimo {

using namespace storage;

namespace {

const char* const kNothingSaved = "Es wurde nichts gesichert, alle Dateien sind unverändert.";

std::string WithFullStop(const std::string& text) { return !text.empty() && text.back() == '.' ? text : text + "."; }

[[noreturn]] void ThrowNothingSaved(const std::string& reason)
{
    throw IoError(WithFullStop(reason) + "\r\n" + kNothingSaved);
}

// A file's identity as the record keeps it: "-" for none.
std::string StatusText(const platform::FileStatus& s)
{
    if (!s.exists)
        return "-";
    return std::to_string(s.device) + ":" + std::to_string(s.inode) + ":" + std::to_string(s.size) + ":" +
           std::to_string(s.mtimeNs);
}

// StatusText read back; exists == false for "-" or anything else.
platform::FileStatus StatusFromText(const std::string& text)
{
    platform::FileStatus s;
    unsigned long long device = 0, inode = 0, size = 0;
    long long mtime = 0;
    if (std::sscanf(text.c_str(), "%llu:%llu:%llu:%lld", &device, &inode, &size, &mtime) == 4) {
        s.exists = true;
        s.device = device;
        s.inode = inode;
        s.size = size;
        s.mtimeNs = mtime;
    }
    return s;
}

std::string Listed(const std::vector<std::string>& v)
{
    std::string out;
    for (const std::string& s : v)
        out += (out.empty() ? "" : ", ") + s;
    return out;
}

// A handle that marks a file as in use while it is open.
class InUseMark {
public:
    InUseMark() = default;
    explicit InUseMark(const std::string& path)
    {
        if (platform::OpenExisting(path, handle_) == 0)
            (void)platform::HoldInUse(handle_);
    }
    ~InUseMark() { Drop(); }
    InUseMark(InUseMark&& other) noexcept : handle_(std::exchange(other.handle_, platform::kNoFile)) {}
    InUseMark& operator=(InUseMark&& other) noexcept
    {
        Drop();
        handle_ = std::exchange(other.handle_, platform::kNoFile);
        return *this;
    }
    void Drop()
    {
        if (handle_ != platform::kNoFile)
            platform::CloseFile(std::exchange(handle_, platform::kNoFile));
    }

private:
    platform::FileHandle handle_ = platform::kNoFile;
};

// One destination of the save while it is put in place.
struct Entry {
    std::string shown;              // the path as the caller named it
    std::string target;             // where it really goes
    std::unique_ptr<TempFile> temp; // null: the file is deleted
    platform::FileStatus old;       // the target before anything was put in place
    std::string before;             // StatusText(old)
    std::string backup;             // a second name of the old file, empty when there is none
    InUseMark backupMark;
    platform::FileStatus written; // the temporary just before it was put in place
    bool done = false;
};

// Paths in the record: bare names inside the record's folder, full paths elsewhere.
std::string RecordPath(const std::string& folder, const std::string& path)
{
    return FolderOf(path) == folder ? NameOf(path) : AbsolutePath(path);
}

std::string InFolder(const std::string& folder, const std::string& recorded)
{
    return IsAbsolutePath(recorded) ? recorded : folder + recorded;
}

// name, or name-2, name-3, ... whichever is not taken: an earlier rescued
// file is never replaced.
std::string FreeName(const std::string& name)
{
    std::string candidate = name;
    for (int k = 2; platform::LinkStatusOf(candidate).exists && k < 1000; ++k)
        candidate = name + "-" + std::to_string(k);
    return candidate;
}

void RemoveQuietly(const std::string& path)
{
    if (!path.empty())
        (void)Step(WriteStep::Remove, path, [&] { return platform::RemoveFile(path); });
}

int SyncFolderNamed(const std::string& folder)
{
    return Step(WriteStep::SyncFolder, folder, [&] { return platform::SyncFolder(FolderForSystem(folder)); });
}

int SyncFolderOf(const std::string& path) { return SyncFolderNamed(FolderOf(path)); }

// Puts entries[0..failed) back as they were; false when one cannot be.
bool RollBack(std::vector<Entry>& entries, size_t failed)
{
    bool whole = true;
    for (size_t k = failed; k-- > 0;) {
        Entry& e = entries[k];
        if (!e.done || (!e.temp && e.before == "-"))
            continue;
        int error = 0;
        if (!e.backup.empty())
            error = Step(WriteStep::Rename, e.target, [&] { return platform::RenameOver(e.backup, e.target); });
        else if (e.before == "-")
            error = Step(WriteStep::Remove, e.target, [&] { return platform::RemoveFile(e.target); });
        else
            error = EIO; // the old file had no second name
        if (error == 0) {
            e.backup.clear();
            e.backupMark.Drop();
            e.done = false;
        } else {
            whole = false;
        }
    }
    return whole;
}

// --- What a writer appended to the old file after the check

// Hands bytes from..to of the file at path to take, a MiB at a time; false
// when they cannot all be read.
template <typename Take>
bool ReadChunks(const std::string& path, uint64_t from, uint64_t to, const Take& take)
{
    const platform::OpenedFile f = platform::OpenRegularForReading(path, false);
    if (f.handle < 0)
        return false;
    std::string chunk(static_cast<size_t>(std::min<uint64_t>(to - from, uint64_t{1} << 20)), '\0');
    uint64_t at = from;
    while (at < to) {
        int error = 0;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), to - at));
        const int64_t n = platform::ReadAt(f.handle, chunk.data(), want, at, &error);
        if (n <= 0)
            break;
        take(chunk.data(), static_cast<size_t>(n));
        at += static_cast<uint64_t>(n);
    }
    platform::CloseFile(f.handle);
    return at == to;
}

bool ReadRange(const std::string& path, uint64_t from, uint64_t to, std::string& out)
{
    out.clear();
    out.reserve(static_cast<size_t>(to - from));
    return ReadChunks(path, from, to, [&out](const char* data, size_t size) { out.append(data, size); });
}

// The number of whole results in bytes that begin at a line start: -1 when
// they do not end with a line end or hold half a result.
int64_t WholeResults(std::string_view bytes)
{
    if (bytes.empty() || bytes.back() != '\n')
        return -1;
    LineCursor lines(bytes.data(), bytes.size());
    int64_t count = 0;
    for (std::string_view line; lines.Next(line);)
        ++count;
    return count % 2 == 0 ? count / 2 : -1;
}

// How long a save waits for a writer that still holds an old file open.
constexpr int kWriterWaitMilliseconds = 1000;
// How long it waits for a writer to finish the result it is writing: a few
// moments of 20 ms.
constexpr int kUnfinishedRounds = 6;
// How often the new file is put in place anew for results a writer appended
// while the one before was put in place.
constexpr int kTakeOvers = 5;

// Whether another program still holds the file open for writing, after
// waiting a moment for it to let go.
bool StillWriting(const std::string& path)
{
    bool writing = platform::OpenForWriting(path);
    for (int waited = 0; writing && waited < kWriterWaitMilliseconds; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        writing = platform::OpenForWriting(path);
    }
    return writing;
}

// The whole results appended to the file at path since it had from bytes,
// given a writer that is still at it a few moments to finish its result:
// their number, -1 when they are not whole or cannot be read. now is the
// file's status, brought up to date.
int64_t AppendedResults(const std::string& path, uint64_t from, platform::FileStatus& now, std::string& tail)
{
    std::string before;
    if (from > 0 && !(ReadRange(path, from - 1, from, before) && (before[0] == '\n' || before[0] == '\r')))
        return -1;
    for (int round = 0; round < kUnfinishedRounds; ++round) {
        if (round > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            now = platform::LinkStatusOf(path);
        }
        if (!now.exists || now.size < from)
            return -1;
        if (!ReadRange(path, from, now.size, tail))
            continue;
        const int64_t results = WholeResults(tail);
        if (results >= 0 && StatusText(platform::LinkStatusOf(path)) == StatusText(now))
            return results;
    }
    return -1;
}

// The file the take-over put in place replaced one that stays under a name
// of its own, read when it had the status read.
struct TakenOver {
    std::string replaced;
    platform::FileStatus read;
};

// Puts a new file in place at target: what target holds now, then tail.
// The bytes are not written into target itself, where a writer such as the
// client may be appending at this moment: two writers at the end of one file
// can write over each other (a writer that looks for the end before it
// writes, as a C library's append mode does on Windows, and every append
// under Wine). The file replaced keeps a name of its own (taken.replaced,
// results.dat.gesichert or one beside it), so that what a writer puts into
// it afterwards is found as after the save. The first wholeUpTo bytes of
// target are known to be whole results; a writer in the middle of one is
// given a few moments. False, with nothing changed, when target cannot be
// read whole and replaced.
bool PutInPlaceWithTail(const std::string& shown, const std::string& target, uint64_t wholeUpTo,
                        const std::string& tail, TakenOver& taken)
{
    for (int round = 0; round < kUnfinishedRounds; ++round) {
        if (round > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const platform::FileStatus before = platform::LinkStatusOf(target);
        if (!before.exists || !before.regular || before.size < wholeUpTo)
            return false;
        // The bytes are read through the second name, which stays with them.
        std::string replaced;
        for (int attempt = 0; attempt < 10 && replaced.empty(); ++attempt) {
            const std::string name = FreeName(target + ".gesichert");
            const int error = Step(WriteStep::Link, target, [&] { return platform::LinkFile(target, name); });
            if (error == 0)
                replaced = name;
            else if (error != EEXIST)
                return false; // without a second name what a writer adds later would be lost
        }
        if (replaced.empty())
            return false;
        std::string added; // since target was known to be whole results
        if (!ReadRange(replaced, wholeUpTo, before.size, added)) {
            RemoveQuietly(replaced);
            return false;
        }
        if (!added.empty() && WholeResults(added) < 0) {
            RemoveQuietly(replaced); // a result is not finished yet: once more
            continue;
        }
        try {
            TempFile temp(target, shown, false);
            const bool copied = ReadChunks(replaced, 0, before.size,
                                           [&temp](const char* data, size_t size) { temp.Write(data, size); });
            // Written meanwhile: once more.
            if (!copied || StatusText(platform::LinkStatusOf(replaced)) != StatusText(before)) {
                RemoveQuietly(replaced);
                continue;
            }
            temp.Write(tail.data(), tail.size());
            temp.Finish();
            if (Step(WriteStep::Rename, target, [&] { return platform::RenameOver(temp.Path(), target); }) != 0) {
                RemoveQuietly(replaced);
                return false;
            }
            temp.Release();
        } catch (const IoError&) {
            RemoveQuietly(replaced);
            return false;
        }
        (void)SyncFolderOf(target);
        taken = {replaced, before};
        return true;
    }
    return false;
}

// After the new file is in place at target, the old one is still there under
// its second name (backup). A writer that appended to the old file after the
// save's check, or still writes into it, reached only that. Whole results
// appended are taken over: a new file with them at its end is put in place,
// as often as a writer appends to the file just replaced meanwhile. Anything
// else keeps the file they went to beside the new one under a name of its
// own. savedSize is the size of the file the save put in place (0 when not
// known). Returns the message for the user, empty when the old file was as
// the save last saw it; backupDone tells whether backup is no longer there to
// be removed (kept aside under a new name, or removed once taken over).
std::string TakeLateWrites(const std::string& shown, const std::string& target, bool replaced,
                           const std::string& backup, const platform::FileStatus& old, uint64_t savedSize,
                           bool& backupDone)
{
    backupDone = false;
    if (backup.empty())
        return {};
    const std::string name = NameOf(shown);
    std::string source = backup;     // where the late writes are
    platform::FileStatus seen = old; // source when its bytes were taken
    uint64_t wholeUpTo = savedSize;  // target is whole results up to here
    int64_t appended = 0;
    const auto drop = [&](const std::string& path) {
        RemoveQuietly(path);
        backupDone = backupDone || path == backup;
    };
    for (int takeOver = 0;; ++takeOver) {
        // A writer that opened the old file before the new one took its
        // place writes into the old file, which no name reaches once its
        // second name is gone. It is waited for a moment; one that still
        // holds the file then finds it kept aside.
        const bool stillWriting = StillWriting(source);
        platform::FileStatus now = platform::LinkStatusOf(source);
        if (!now.exists || (StatusText(now) == StatusText(seen) && !stillWriting)) {
            if (source != backup)
                drop(source);
            if (appended == 0)
                return {};
            return "Während der Sicherung hat ein anderes Programm (der Client?) " + std::to_string(appended) +
                   " Results an " + name +
                   " angehängt; sie stehen jetzt am Ende der gesicherten Datei. Bitte die Daten neu einlesen, bevor "
                   "weiter gearbeitet wird.";
        }
        // Where the old file is still in place, what was written into it is too.
        if (takeOver == 0) {
            const platform::FileStatus there = platform::LinkStatusOf(target);
            if (there.exists && there.device == now.device && there.inode == now.inode)
                return {};
        }
        std::string tail;
        TakenOver taken;
        if (!stillWriting && (replaced || takeOver > 0) && takeOver < kTakeOvers && seen.exists &&
            now.device == seen.device && now.inode == seen.inode && now.size > seen.size) {
            const int64_t results = AppendedResults(source, seen.size, now, tail);
            if (results >= 0 && PutInPlaceWithTail(shown, target, wholeUpTo, tail, taken)) {
                appended += results;
                drop(source);
                source = taken.replaced;
                seen = taken.read;
                wholeUpTo = taken.read.size + tail.size();
                continue;
            }
        }
        // Kept aside: the second names the take-over made are already such a name.
        std::string aside = source;
        if (source == backup) {
            aside = FreeName(target + ".gesichert");
            if (platform::RenameOver(backup, aside) != 0)
                aside.clear();
            backupDone = true; // renamed, or the second name stays as it is
        }
        std::string note;
        if (aside.empty())
            note = "Während der Sicherung hat ein anderes Programm " + name + " geändert; die alte Datei bleibt als " +
                   NameOf(backup) + " erhalten";
        else
            note = "Während der Sicherung hat ein anderes Programm " + name +
                   " geändert, oder es schreibt noch in die alte Datei: die alte " + name +
                   " mit seinen Änderungen bleibt als " + NameOf(aside) + " erhalten";
        if (appended > 0)
            note += " (" + std::to_string(appended) + " angehängte Results stehen schon am Ende der neuen Datei)";
        return note + ". Bitte ansehen und die Daten neu einlesen.";
    }
}

// --- The record as a later start finds it

enum class RecordState { Missing, Usable, LeftAlone };

struct FoundRecord {
    RecordState state = RecordState::Missing;
    SaveRecord record;
    std::string problem;
};

// Only a regular file of this user's, not a link, that nobody else may
// change, of a sane size, that holds a record Kalvimo writes is used.
FoundRecord FindRecord(const std::string& path)
{
    FoundRecord found;
    if (!platform::LinkStatusOf(path).exists)
        return found;
    found.state = RecordState::LeftAlone;
    const platform::OpenedFile f = platform::OpenRegularForReading(path, false);
    if (f.kind == platform::FileKind::Link) {
        found.problem = "sie ist eine symbolische Verknüpfung";
        return found;
    }
    if (f.error != 0) {
        found.problem = "sie kann nicht gelesen werden (" + platform::SystemErrorText(f.error) + ")";
        return found;
    }
    if (f.handle < 0) {
        found.problem = std::string("sie ist keine gewöhnliche Datei, sondern ") + FileKindText(f.kind);
        return found;
    }
    std::string text;
    if (!f.ownedByMe)
        found.problem = "sie gehört einem anderen Benutzer";
    else if (f.othersMayWrite)
        found.problem = "andere Benutzer dürfen sie ändern";
    else if (f.size > kMaxSaveRecordSize)
        found.problem = "sie ist zu groß";
    else {
        text.assign(static_cast<size_t>(f.size), '\0');
        size_t got = 0;
        int error = 0;
        for (int64_t n = 1; got < text.size() && n > 0; got += static_cast<size_t>(std::max<int64_t>(n, 0)))
            n = platform::ReadAt(f.handle, text.data() + got, text.size() - got, got, &error);
        if (got != text.size())
            found.problem = "sie kann nicht gelesen werden";
    }
    platform::CloseFile(f.handle);
    if (found.problem.empty() && ParseSaveRecord(text, found.record, found.problem))
        found.state = RecordState::Usable;
    return found;
}

bool IsOwnRegularFile(const platform::FileStatus& s) { return s.exists && s.regular && s.ownedByMe; }

// Removes the temporaries (and second names of old files) of saves that no
// running Kalvimo holds any more: those of this folder, and those beside the
// files that links in this folder lead to.
bool RemoveStaleTemporaries(const std::string& dir)
{
    std::vector<std::string> names;
    if (platform::FolderNames(FolderForSystem(dir), names) != 0)
        return false;
    bool removed = false;
    const auto removeIfStale = [&](const std::string& path) {
        if (IsOwnRegularFile(platform::LinkStatusOf(path)) && !platform::LockedByOthers(path) &&
            platform::RemoveFile(path) == 0)
            removed = true;
    };
    std::error_code ec;
    const auto here = std::filesystem::weakly_canonical(platform::PathOf(FolderForSystem(dir)), ec);
    for (const std::string& name : names) {
        if (IsTemporaryName(name)) {
            removeIfStale(dir + name);
            continue;
        }
        if (platform::LinkStatusOf(dir + name).kind != platform::FileKind::Link)
            continue;
        const std::string target = WriteTarget(dir + name);
        const std::string folder = FolderOf(target);
        if (std::filesystem::weakly_canonical(platform::PathOf(FolderForSystem(folder)), ec) == here)
            continue;
        std::vector<std::string> there;
        if (platform::FolderNames(FolderForSystem(folder), there) != 0)
            continue;
        for (const std::string& other : there)
            if (IsTemporaryNameFor(other, NameOf(target))) {
                removeIfStale(folder + other);
                if (removed)
                    (void)platform::SyncFolder(FolderForSystem(folder));
            }
    }
    return removed;
}

struct Recovery {
    std::string message;
    bool recordLeft = false;
};

std::string Where(const std::string& dir) { return dir.empty() ? std::string("im Arbeitsordner") : "in '" + dir + "'"; }

std::string LeftAloneMessage(const std::string& dir, const std::string& problem)
{
    return "In " + std::string(dir.empty() ? "dem Arbeitsordner" : "'" + dir + "'") + " liegt eine Sicherungsnotiz '" +
           kSaveRecordName + "', nach der Kalvimo nichts tut: " + problem +
           ". Sie und die unfertigen Dateien dort bleiben, wie sie sind; bitte ansehen und von Hand entfernen. "
           "Solange sie dort liegt, sichert Kalvimo nicht in diesen Ordner.";
}

// Whether a symbolic link in dir leads to the file at the absolute path target.
bool LinkHereLeadsTo(const std::string& dir, const std::string& target)
{
    std::vector<std::string> names;
    if (platform::FolderNames(FolderForSystem(dir), names) != 0)
        return false;
    for (const std::string& name : names)
        if (platform::LinkStatusOf(dir + name).kind == platform::FileKind::Link &&
            AbsolutePath(WriteTarget(dir + name)) == target)
            return true;
    return false;
}

Recovery Recover(const std::string& dir)
{
    const std::string where = Where(dir);
    const std::string recordPath = dir + kSaveRecordName;
    const FoundRecord found = FindRecord(recordPath);
    if (found.state == RecordState::Missing) {
        if (!RemoveStaleTemporaries(dir))
            return {};
        (void)platform::SyncFolder(FolderForSystem(dir));
        return {"Eine Sicherung " + where +
                    " wurde abgebrochen, bevor eine Datei ersetzt war. Ihre unfertigen Dateien sind entfernt; alle "
                    "Dateien sind wie vor dieser Sicherung.",
                false};
    }
    if (found.state == RecordState::LeftAlone)
        return {LeftAloneMessage(dir, found.problem), true};

    // A file elsewhere is deleted only where a link in this folder leads to
    // it: a save deletes nothing but its own result files.
    for (const RecordEntry& e : found.record.entries)
        if (e.kind == RecordEntry::Kind::Delete && IsAbsolutePath(e.target) && !LinkHereLeadsTo(dir, e.target))
            return {LeftAloneMessage(dir, "sie löscht eine Datei außerhalb ihres Ordners ('" + e.target + "')"), true};

    std::vector<std::string> finished, kept, failed, notes;
    std::set<std::string> folders{dir};
    for (const RecordEntry& e : found.record.entries) {
        const std::string target = InFolder(dir, e.target);
        const std::string name = NameOf(target);
        folders.insert(FolderOf(target));
        if (e.kind == RecordEntry::Kind::Put) {
            const std::string temp = FolderOf(target) + e.name;
            const platform::FileStatus t = platform::LinkStatusOf(temp);
            if (!t.exists)
                continue; // put in place before the interruption
            if (!IsOwnRegularFile(t)) {
                failed.push_back(name + " (" + e.name + " ist keine eigene gewöhnliche Datei)");
                continue;
            }
            if (platform::LockedByOthers(temp)) {
                failed.push_back(name + " (ein laufendes Kalvimo schreibt " + e.name + " gerade)");
                continue;
            }
            const platform::FileStatus now = platform::LinkStatusOf(target);
            if ((!now.exists || now.regular) && StatusText(now) == e.before) {
                if (const int error =
                        Step(WriteStep::Rename, target, [&] { return platform::RenameOver(temp, target); }))
                    failed.push_back(name + " (" + platform::SystemErrorText(error) + ")");
                else
                    finished.push_back(name);
            } else if (const std::string aside = FreeName(target + ".gesichert");
                       platform::RenameOver(temp, aside) == 0) {
                // Someone else wrote the file meanwhile: both versions stay.
                kept.push_back(name + " (gesichert als " + NameOf(aside) + ")");
            } else {
                failed.push_back(name);
            }
        } else if (e.kind == RecordEntry::Kind::Delete) {
            const platform::FileStatus now = platform::LinkStatusOf(target);
            if (now.exists && now.regular && StatusText(now) == e.before) {
                if (const int error = platform::RemoveFile(target))
                    failed.push_back(name + " (" + platform::SystemErrorText(error) + ")");
                else
                    finished.push_back(name + " (gelöscht)");
            }
        }
    }
    if (failed.empty()) {
        // The second names of the old files go; what a writer put into an
        // old file after the save's check is taken over first.
        for (const RecordEntry& e : found.record.entries) {
            if (e.kind != RecordEntry::Kind::Backup)
                continue;
            const std::string target = InFolder(dir, e.target);
            const std::string backup = FolderOf(target) + e.name;
            if (!IsOwnRegularFile(platform::LinkStatusOf(backup)))
                continue;
            platform::FileStatus old;
            bool replaced = false;
            for (const RecordEntry& w : found.record.entries)
                if (w.kind != RecordEntry::Kind::Backup && w.target == e.target) {
                    old = StatusFromText(w.before);
                    replaced = w.kind == RecordEntry::Kind::Put;
                }
            bool backupDone = false;
            const std::string note = TakeLateWrites(target, target, replaced, backup, old, 0, backupDone);
            if (!note.empty())
                notes.push_back(note);
            if (!backupDone)
                (void)platform::RemoveFile(backup);
        }
    }
    for (const std::string& folder : folders)
        (void)platform::SyncFolder(FolderForSystem(folder));

    std::string message = "Die letzte Sicherung " + where + " wurde unterbrochen und ist jetzt zu Ende geführt.";
    if (!failed.empty())
        message = "Die letzte Sicherung " + where + " wurde unterbrochen und konnte noch nicht zu Ende geführt werden.";
    if (!finished.empty())
        message += "\r\nJetzt gesichert: " + Listed(finished) + ".";
    if (!kept.empty())
        message += "\r\nInzwischen von einem anderen Programm geändert und daher nicht ersetzt: " + Listed(kept) + ".";
    if (!failed.empty())
        message += "\r\nNicht gesichert werden konnte: " + Listed(failed) +
                   ".\r\nDie Sicherungsnotiz und ihre Dateien bleiben; der nächste Start versucht es wieder.";
    for (const std::string& note : notes)
        message += "\r\n" + note;
    if (!failed.empty())
        return {message, true};
    platform::RemoveFile(recordPath);
    (void)platform::SyncFolder(FolderForSystem(dir));
    RemoveStaleTemporaries(dir);
    return {message, false};
}

std::string AsFolder(const std::string& folder)
{
    return folder.empty() || platform::IsSeparator(folder.back()) ? folder : folder + platform::kSeparator;
}

} // namespace

void SaveAsWhole(const std::vector<SaveItem>& items, Host* host, SeenFiles* seen)
{
    if (items.empty())
        return;
    std::vector<std::string> shownPaths;
    for (const SaveItem& item : items)
        shownPaths.push_back(item.path);
    const auto checkUnchanged = [&](bool content) {
        if (!seen)
            return;
        const std::string change = seen->FirstChange(shownPaths, content);
        if (!change.empty())
            throw ChangedOnDiskError(change);
    };

    // A record left by an earlier interrupted save lists complete files that
    // this save's record would replace: that save is finished first. A record
    // that is left alone keeps every save out of its folder.
    const std::string folder = FolderOf(items.front().path);
    const std::string recordPath = folder + kSaveRecordName;
    if (platform::LinkStatusOf(recordPath).exists) {
        const Recovery recovered = Recover(folder);
        if (recovered.recordLeft)
            ThrowNothingSaved(recovered.message);
        if (host && !recovered.message.empty())
            host->ShowMessage(recovered.message);
    }
    checkUnchanged(false);
    if (seen)
        for (const std::string& path : shownPaths)
            if (const int64_t line = seen->LoneLastLine(path))
                throw IoError(LoneLastLineMessage(path, line));
    std::vector<Entry> entries;
    entries.reserve(items.size());
    try {
        for (const SaveItem& item : items) {
            Entry e;
            e.shown = item.path;
            e.target = WriteTarget(item.path);
            CheckWritableTarget(e.shown, e.target);
            entries.push_back(std::move(e));
        }
        for (size_t k = 0; k < items.size(); ++k) {
            if (!items[k].produce)
                continue;
            Entry& e = entries[k];
            e.temp = std::make_unique<TempFile>(e.target, e.shown, seen && seen->HashesWritten());
            items[k].produce(*e.temp);
            e.temp->Finish();
            if (host)
                host->ProcessMessages();
        }
    } catch (const ChangedOnDiskError&) {
        throw; // it says that nothing was saved, and callers tell it apart
    } catch (const IoError& error) {
        ThrowNothingSaved(error.what());
    }
    // What the check below passes is what the old files are compared with
    // once the new ones are in place: their state is taken first, so that a
    // write after it is either refused by the check or found afterwards.
    for (Entry& e : entries)
        e.old = platform::StatusOf(e.target);
    // The client may have written meanwhile; now the content counts too.
    checkUnchanged(true);
    // Or opened a file without sharing its deletion (Windows): then it
    // could not be replaced, and the save stops before anything is.
    try {
        for (const Entry& e : entries)
            CheckReplaceable(e.shown, e.target);
    } catch (const IoError& error) {
        ThrowNothingSaved(error.what());
    }

    SaveRecord record;
    std::set<std::string> otherFolders;
    for (Entry& e : entries) {
        e.before = StatusText(e.old);
        if (FolderOf(e.target) != folder)
            otherFolders.insert(FolderOf(e.target));
        if (e.old.exists) {
            // The old file keeps a second name until the save is in place, so
            // that a failure while putting the files in place can go back,
            // and what a writer appends to it meanwhile is found.
            for (int attempt = 0; attempt < 10; ++attempt) {
                const std::string backup = NewTemporaryName(e.target);
                const int error = Step(WriteStep::Link, e.target, [&] { return platform::LinkFile(e.target, backup); });
                if (error == 0) {
                    e.backup = backup;
                    e.backupMark = InUseMark(backup);
                }
                if (error != EEXIST)
                    break; // a file system without second names: no way back for this file
            }
        }
        const std::string target = RecordPath(folder, e.target);
        if (e.temp)
            record.entries.push_back({RecordEntry::Kind::Put, target, NameOf(e.temp->Path()), e.before});
        else
            record.entries.push_back({RecordEntry::Kind::Delete, target, {}, e.before});
        if (!e.backup.empty())
            record.entries.push_back({RecordEntry::Kind::Backup, target, NameOf(e.backup), {}});
    }
    const auto dropBackups = [&] {
        for (Entry& e : entries) {
            e.backupMark.Drop();
            RemoveQuietly(std::exchange(e.backup, std::string()));
        }
    };
    try {
        // The temporaries in other folders are on the disk before the record
        // that lists them (the record's own folder is flushed with it).
        for (const std::string& other : otherFolders)
            if (const int error = SyncFolderNamed(other))
                ThrowCannotWrite(other, error);
        const std::string text = FormatSaveRecord(record);
        TempFile temp(recordPath, recordPath, false);
        temp.MakePrivate();
        temp.Write(text.data(), text.size());
        temp.Finish();
        if (const int error =
                Step(WriteStep::Rename, recordPath, [&] { return platform::RenameOver(temp.Path(), recordPath); }))
            ThrowCannotWrite(recordPath, error);
        temp.Release();
        if (const int error = SyncFolderOf(recordPath))
            ThrowCannotWrite(recordPath, error);
    } catch (const IoError& error) {
        dropBackups();
        RemoveQuietly(platform::LinkStatusOf(recordPath).exists ? recordPath : std::string());
        ThrowNothingSaved(error.what());
    }

    for (size_t k = 0; k < entries.size(); ++k) {
        Entry& e = entries[k];
        int error = 0;
        if (e.temp) {
            e.written = platform::LinkStatusOf(e.temp->Path());
            // The mark on the second name is a handle on the old file: where
            // that hinders the rename, it is let go for that moment.
            if (platform::kOpenFilesHinderReplacing)
                e.backupMark.Drop();
            // A file that was not there when the save began may have come
            // since (the client's first result): it is never replaced.
            error = Step(WriteStep::Rename, e.target, [&] {
                return e.old.exists ? platform::RenameOver(e.temp->Path(), e.target)
                                    : platform::RenameNoReplace(e.temp->Path(), e.target);
            });
            if (platform::kOpenFilesHinderReplacing && !e.backup.empty())
                e.backupMark = InUseMark(e.backup);
        } else if (e.before != "-") {
            error = Step(WriteStep::Remove, e.target, [&] { return platform::RemoveFile(e.target); });
        }
        if (error == 0) {
            if (e.temp)
                e.temp->Release();
            e.done = true;
            continue;
        }
        if (RollBack(entries, k)) {
            for (Entry& other : entries)
                other.temp.reset();
            dropBackups();
            (void)SyncFolderOf(e.target);
            RemoveQuietly(recordPath);
            (void)SyncFolderOf(recordPath);
            ThrowNothingSaved(CannotWrite(e.shown, error));
        }
        // The record stays, and so do the complete temporaries it lists: the
        // next start puts them in place.
        for (Entry& other : entries)
            if (other.temp)
                other.temp->Release();
        throw IoError(WithFullStop(CannotWrite(e.shown, error)) +
                      "\r\nEin Teil der Dateien ist schon ersetzt; der nächste Start von Kalvimo führt die Sicherung "
                      "zu Ende.");
    }

    std::string unflushed;
    int flushError = 0;
    for (const Entry& e : entries)
        if (const int error = SyncFolderOf(e.target); error != 0 && flushError == 0) {
            flushError = error;
            unflushed = FolderForSystem(FolderOf(e.target));
        }
    std::vector<std::string> notes;
    for (Entry& e : entries) {
        bool backupDone = false;
        const std::string note = TakeLateWrites(e.shown, e.target, e.temp != nullptr, e.backup, e.old,
                                                e.temp ? e.written.size : 0, backupDone);
        if (!note.empty())
            notes.push_back(note);
        if (backupDone) {
            e.backupMark.Drop();
            e.backup.clear();
        }
    }
    dropBackups();
    RemoveQuietly(recordPath);
    (void)SyncFolderOf(recordPath);
    if (seen)
        for (const Entry& e : entries) {
            if (e.temp)
                seen->RememberWritten(e.shown, e.temp->Hash(), &e.written);
            else
                seen->RememberAbsent(e.shown);
        }
    if (host)
        for (const std::string& note : notes)
            host->ShowMessage(note);
    if (flushError != 0)
        throw IoError(
            "Die Dateien sind gesichert, aber der Ordner '" + unflushed +
            "' konnte danach nicht auf die Platte geschrieben werden: " + platform::SystemErrorText(flushError) +
            ". Nach einem Stromausfall könnten dort wieder die alten Dateien stehen.");
}

std::string RecoverInterruptedSave(const std::string& folder) { return Recover(AsFolder(folder)).message; }

bool InterruptedSaveWaits(const std::string& folder)
{
    return platform::LinkStatusOf(AsFolder(folder) + kSaveRecordName).exists;
}

} // namespace kalvimo
