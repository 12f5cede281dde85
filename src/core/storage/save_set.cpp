#include "storage/save_set.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "errors.h"
#include "storage/safe_write.h"
#include "storage/seen_files.h"
#include "storage/temp_file.h"

namespace kalvimo {

using namespace storage;

namespace {

const char* const kNothingSaved = "Es wurde nichts gesichert, alle Dateien sind unverändert.";
const char* const kRecordHeader = "kalvimo save 1";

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

// One destination of the save while it is put in place.
struct Entry {
    std::string shown;              // the path as the caller named it
    std::string target;             // where it really goes
    std::unique_ptr<TempFile> temp; // null: the file is deleted
    std::string before;             // StatusText of the target before anything was put in place
    std::string backup;             // a second name of the old file, empty when there is none
    bool done = false;
};

// Paths in the record: bare names inside the record's folder, full paths elsewhere.
std::string RecordPath(const std::string& folder, const std::string& path)
{
    if (FolderOf(path) == folder)
        return NameOf(path);
    std::error_code ec;
    return std::filesystem::absolute(path, ec).string();
}

std::string InFolder(const std::string& folder, const std::string& recorded)
{
    return !recorded.empty() && recorded[0] == '/' ? recorded : folder + recorded;
}

std::string ReadAllQuietly(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// name, or name-2, name-3, ... whichever is not taken: an earlier rescued
// file is never replaced.
std::string FreeName(const std::string& name)
{
    std::string candidate = name;
    for (int k = 2; platform::StatusOf(candidate).exists && k < 1000; ++k)
        candidate = name + "-" + std::to_string(k);
    return candidate;
}

void RemoveQuietly(const std::string& path)
{
    if (!path.empty())
        (void)Step(WriteStep::Remove, path, [&] { return platform::RemoveFile(path); });
}

void SyncFolderOf(const std::string& path)
{
    (void)Step(WriteStep::SyncFolder, FolderOf(path),
               [&] { return platform::SyncFolder(FolderForSystem(FolderOf(path))); });
}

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
            e.done = false;
        } else {
            whole = false;
        }
    }
    return whole;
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
    // this save's record would replace: that save is finished first.
    const std::string folder = FolderOf(items.front().path);
    const std::string recordPath = folder + kSaveRecordName;
    if (platform::StatusOf(recordPath).exists) {
        const std::string recovered = RecoverInterruptedSave(folder);
        if (host && !recovered.empty())
            host->ShowMessage(recovered);
    }
    checkUnchanged(false);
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
    } catch (const IoError& error) {
        ThrowNothingSaved(error.what());
    }
    // The client may have written meanwhile; now the content counts too.
    checkUnchanged(true);

    std::string record = std::string(kRecordHeader) + "\n";
    for (Entry& e : entries) {
        const platform::FileStatus old = platform::StatusOf(e.target);
        e.before = StatusText(old);
        if (old.exists) {
            // The old file keeps a second name until the save is in place, so
            // that a failure while putting the files in place can go back.
            for (int attempt = 0; attempt < 10; ++attempt) {
                const std::string backup = NewTemporaryName(e.target);
                const int error = Step(WriteStep::Link, e.target, [&] { return platform::LinkFile(e.target, backup); });
                if (error == 0)
                    e.backup = backup;
                if (error != EEXIST)
                    break; // a file system without second names: no way back for this file
            }
        }
        if (e.temp)
            record += "put\t" + RecordPath(folder, e.temp->Path()) + "\t" + RecordPath(folder, e.target) + "\t" +
                      e.before + "\n";
        else
            record += "delete\t" + RecordPath(folder, e.target) + "\t" + e.before + "\n";
        if (!e.backup.empty())
            record += "backup\t" + RecordPath(folder, e.backup) + "\n";
    }
    const auto dropBackups = [&] {
        for (Entry& e : entries)
            RemoveQuietly(std::exchange(e.backup, std::string()));
    };
    try {
        WriteFileSafely(recordPath, [&](ByteSink& sink) { sink.Write(record.data(), record.size()); });
    } catch (const IoError& error) {
        dropBackups();
        ThrowNothingSaved(error.what());
    }

    for (size_t k = 0; k < entries.size(); ++k) {
        Entry& e = entries[k];
        int error = 0;
        if (e.temp)
            error = Step(WriteStep::Rename, e.target, [&] { return platform::RenameOver(e.temp->Path(), e.target); });
        else if (e.before != "-")
            error = Step(WriteStep::Remove, e.target, [&] { return platform::RemoveFile(e.target); });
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
            SyncFolderOf(e.target);
            RemoveQuietly(recordPath);
            SyncFolderOf(recordPath);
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

    for (const Entry& e : entries)
        SyncFolderOf(e.target);
    dropBackups();
    RemoveQuietly(recordPath);
    SyncFolderOf(recordPath);
    if (seen)
        for (const Entry& e : entries) {
            if (e.temp)
                seen->RememberWritten(e.shown, e.temp->Hash());
            else
                seen->RememberAbsent(e.shown);
        }
}

std::string RecoverInterruptedSave(const std::string& folder)
{
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const std::string where = dir.empty() ? std::string("im Arbeitsordner") : "in '" + dir + "'";
    std::vector<std::string> names;
    if (platform::FolderNames(FolderForSystem(dir), names) != 0)
        return {};
    const std::string recordPath = dir + kSaveRecordName;
    const bool haveRecord = platform::StatusOf(recordPath).exists;

    std::vector<std::string> finished, kept, leftOut;
    if (haveRecord) {
        std::istringstream lines(ReadAllQuietly(recordPath));
        std::string line;
        std::getline(lines, line);
        const bool known = line == kRecordHeader;
        while (known && std::getline(lines, line)) {
            std::vector<std::string> f;
            std::istringstream fields(line);
            for (std::string field; std::getline(fields, field, '\t');)
                f.push_back(field);
            if (f.size() == 4 && f[0] == "put") {
                const std::string temp = InFolder(dir, f[1]), target = InFolder(dir, f[2]);
                if (!platform::StatusOf(temp).exists)
                    continue; // put in place before the interruption
                if (StatusText(platform::StatusOf(target)) == f[3] && platform::RenameOver(temp, target) == 0) {
                    finished.push_back(NameOf(target));
                } else if (const std::string aside = FreeName(target + ".gesichert");
                           platform::RenameOver(temp, aside) == 0) {
                    // Someone else wrote the file meanwhile: both versions stay.
                    kept.push_back(NameOf(target) + " (gesichert als " + NameOf(aside) + ")");
                } else {
                    leftOut.push_back(NameOf(target));
                }
            } else if (f.size() == 3 && f[0] == "delete") {
                const std::string target = InFolder(dir, f[1]);
                const platform::FileStatus now = platform::StatusOf(target);
                if (now.exists && StatusText(now) == f[2] && platform::RemoveFile(target) == 0)
                    finished.push_back(NameOf(target) + " (gelöscht)");
            }
        }
        platform::SyncFolder(FolderForSystem(dir));
    }
    // Unfinished temporaries (and second names of old files) of this folder.
    bool removedStale = false;
    for (const std::string& name : names)
        if (IsTemporaryName(name) && platform::RemoveFile(dir + name) == 0)
            removedStale = true;
    if (haveRecord)
        platform::RemoveFile(recordPath);
    if (haveRecord || removedStale)
        platform::SyncFolder(FolderForSystem(dir));

    if (!haveRecord)
        return removedStale ? "Eine Sicherung " + where +
                                  " wurde abgebrochen, bevor eine Datei ersetzt war. Ihre unfertigen Dateien "
                                  "sind entfernt; alle Dateien sind wie vor dieser Sicherung."
                            : std::string();
    std::string message = "Die letzte Sicherung " + where + " wurde unterbrochen und ist jetzt zu Ende geführt.";
    const auto list = [](const std::vector<std::string>& v) {
        std::string out;
        for (const std::string& s : v)
            out += (out.empty() ? "" : ", ") + s;
        return out;
    };
    if (!finished.empty())
        message += "\r\nJetzt gesichert: " + list(finished) + ".";
    if (!kept.empty())
        message += "\r\nInzwischen von einem anderen Programm geändert und daher nicht ersetzt: " + list(kept) + ".";
    if (!leftOut.empty())
        message += "\r\nNicht gesichert werden konnte: " + list(leftOut) + ".";
    return message;
}

} // namespace kalvimo
