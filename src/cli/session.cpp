#include "cli/session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "cli/args.h"
#include "core/errors.h"
#include "core/platform/platform.h"
#include "core/results/reader.h"

namespace cli {

namespace {

std::string FullPath(const std::string& path)
{
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::weakly_canonical(kalvimo::platform::PathOf(path), ignored);
    return full.empty() ? path : kalvimo::platform::Utf8Of(full);
}

std::string BaseName(const std::string& path)
{
    return kalvimo::platform::Utf8Of(kalvimo::platform::PathOf(path).filename());
}

// The full path of the folder a file is in ("." for a bare name); empty
// when that folder does not exist.
std::string FolderOfFile(const std::string& path)
{
    const std::filesystem::path folder = kalvimo::platform::PathOf(path).parent_path();
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::canonical(folder.empty() ? "." : folder, ec);
    return ec ? std::string() : kalvimo::platform::Utf8Of(full);
}

// How long a writing command waits for another Kalvimo in one of its folders.
constexpr int kLockWaitMilliseconds = 5000;

// Standard output as a sink; a failed write is an error of the command.
class StandardOutputSink : public kalvimo::ByteSink {
public:
    void Write(const char* data, size_t size) override
    {
        if (std::fwrite(data, 1, size, stdout) != size)
            throw kalvimo::IoError("Die Ausgabe kann nicht geschrieben werden.");
    }
};

} // namespace

void RefuseStandardStreams(const Args& args, const char* command)
{
    bool standard = std::find(args.words.begin(), args.words.end(), kStandardStream) != args.words.end();
    for (const auto& [option, value] : args.values)
        standard = standard || value == kStandardStream;
    if (standard)
        throw UsageError(std::string("'-' (Standardein- oder -ausgabe) geht bei ") + command +
                         " nicht: der Befehl schreibt seine Dateien an ihren Platz zurück");
}

std::string Session::Readable(const std::string& path)
{
    if (path != kStandardStream)
        return path;
    if (!stdinCopy_.empty())
        return stdinCopy_;
    // Read whole into a private file first: the reader takes regular files only.
    namespace platform = kalvimo::platform;
    platform::FileHandle handle = platform::kNoFile;
    std::random_device random;
    std::string copy;
    for (int attempt = 0; attempt < 100 && handle == platform::kNoFile; ++attempt) {
        copy = platform::Utf8Of(std::filesystem::temp_directory_path() /
                                ("kalvimo-cli-stdin-" + std::to_string(random()) + std::to_string(random())));
        if (const int error = platform::CreateNewFile(copy, 0600, handle); error != 0 && error != EEXIST)
            throw kalvimo::IoError("Die Standardeingabe kann nicht gelesen werden: " +
                                   platform::SystemErrorText(error));
    }
    if (handle == platform::kNoFile)
        throw kalvimo::IoError("Die Standardeingabe kann nicht gelesen werden.");
    stdinCopy_ = copy;
    std::vector<char> buffer(size_t{1} << 18);
    for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0;)
        if (const int error = platform::WriteAll(handle, buffer.data(), got)) {
            platform::CloseFile(handle);
            throw kalvimo::IoError("Die Standardeingabe kann nicht kopiert werden: " +
                                   platform::SystemErrorText(error));
        }
    const bool failed = std::ferror(stdin) != 0;
    platform::CloseFile(handle);
    if (failed)
        throw kalvimo::IoError("Die Standardeingabe kann nicht gelesen werden.");
    return stdinCopy_;
}

TableKind TableFor(const std::string& path)
{
    const std::string name = BaseName(path);
    if (name == "results.txt")
        return TableKind::Txt;
    if (name == "bunker.rst")
        return TableKind::Bunker;
    return TableKind::Dat;
}

bool SameFile(const std::string& a, const std::string& b) { return FullPath(a) == FullPath(b); }

Session::Session() : store_(std::make_unique<kalvimo::ResultStore>()) {}

Session::~Session()
{
    if (!stdinCopy_.empty())
        (void)kalvimo::platform::RemoveFile(stdinCopy_);
    for (const int lock : locks_)
        kalvimo::platform::UnlockFile(lock);
}

TableRef Session::Table(TableKind kind)
{
    kalvimo::ResultStore& s = *store_;
    switch (kind) {
    case TableKind::Txt: return {s.TxtTable, s.TxtCount, s.TxtBest, s.TxtPoints};
    case TableKind::Bunker: return {s.BunkerTable, s.BunkerCount, s.BunkerBest, s.BunkerPoints};
    default: return {s.DatTable, s.DatCount, s.DatBest, s.DatPoints};
    }
}

void Session::LockFoldersOf(const std::vector<std::string>& paths)
{
    namespace platform = kalvimo::platform;
    struct Folder {
        std::string full;
        uint64_t device, inode;
    };
    std::vector<Folder> folders;
    for (const std::string& path : paths)
        for (const std::string& file : {path, FullPath(path)}) {
            if (path == kStandardStream)
                break; // standard input or output: no folder
            // A folder that does not exist holds nothing to guard; one that is
            // named twice (or through a second mount) is locked once.
            const std::string full = FolderOfFile(file);
            const platform::FileStatus status = platform::StatusOf(full);
            if (full.empty() || !status.directory)
                continue;
            const bool known = std::any_of(folders.begin(), folders.end(), [&](const Folder& f) {
                return f.device == status.device && f.inode == status.inode;
            });
            if (!known)
                folders.push_back({full, status.device, status.inode});
        }
    // One order for every run: two runs never each hold a lock the other waits for.
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) { return a.full < b.full; });
    for (const Folder& f : folders) {
        const std::string shown = "'" + f.full + "'";
        bool told = false;
        int handle = -1;
        const platform::LockOutcome outcome = platform::LockFolderWithin(f.full, kLockWaitMilliseconds, handle, [&] {
            if (!told && host_.OnTerminal())
                host_.ShowMessage("Warte auf das andere Kalvimo (Fenster oder kalvimo-cli) im Ordner " + shown + " …");
            told = true;
        });
        switch (outcome) {
        case platform::LockOutcome::Taken:
        case platform::LockOutcome::TakenInRuntimeFolder: locks_.push_back(handle); break;
        case platform::LockOutcome::Held:
            throw Failure("Es arbeitet gerade ein anderes Kalvimo (Fenster oder kalvimo-cli) im Ordner " + shown +
                          ". Es wurde nichts geschrieben, alle Dateien sind unverändert.");
        case platform::LockOutcome::NoLock:
            host_.ShowMessage("Im Ordner " + shown +
                              " kann keine Sperre angelegt werden, weder dort noch im Laufzeitordner des "
                              "Benutzers; ein anderes Kalvimo dort wird nicht erkannt.");
            break;
        }
        guarded_.insert(f.full);
    }
}

TableRef Session::Load(const std::string& given, TableKind kind, bool missingIsEmpty)
{
    const std::string path = Readable(given);
    if (given != kStandardStream)
        RecoverFolderOf(path);
    const TableRef t = Emptied(kind);
    seen_.RememberBeforeRead(path);
    readCounts_[static_cast<size_t>(kind)] = 0;
    std::error_code ignored;
    if (!missingIsEmpty || std::filesystem::exists(kalvimo::platform::PathOf(path), ignored)) {
        // Straight into the file's table: the windows read into WorkTable and
        // move the entries over, which ends with the same table.
        const kalvimo::ReadOutcome read = Read(path, t, kalvimo::ReadResultFile);
        // A line that belongs to no result may be one the client is writing:
        // the file is then not replaced.
        if (read.OddLineCount())
            seen_.RememberLoneLastLine(path, read.Lines);
    }
    read_.Add(path);
    readCounts_[static_cast<size_t>(kind)] = t.count;
    return t;
}

TableRef Session::Figures(const std::string& given, TableKind kind)
{
    const std::string path = Readable(given);
    if (given != kStandardStream)
        NoteInterruptedSave(path);
    const TableRef t = Emptied(kind);
    // The figures of a file of any size: stats keeps no results.
    Read(path, t,
         [](const std::string& file, kalvimo::ResultTable& table, int32_t, int32_t& count, int32_t& points,
            double& best, kalvimo::Host* host) {
             return kalvimo::ReadResultFiguresOfAnySize(file, table, count, points, best, host);
         });
    return t;
}

TableRef Session::Emptied(TableKind kind)
{
    TableRef t = Table(kind);
    t.count = 0;
    t.best = 0.0;
    t.points = 0;
    return t;
}

kalvimo::ReadOutcome Session::Read(const std::string& path, const TableRef& t, ReadFunction read)
{
    host_.Begin("Lese " + path);
    kalvimo::ReadOutcome outcome;
    try {
        outcome = read(path, t.table, t.table.Capacity(), t.count, t.points, t.best, &host_);
    } catch (const kalvimo::Error& e) {
        // Every message of a read says which file it is about; standard
        // input is named "-", not by the copy it is read from.
        std::string text = e.what();
        if (!stdinCopy_.empty() && path == stdinCopy_) {
            for (const std::string& name : {stdinCopy_, BaseName(stdinCopy_)})
                for (size_t at; (at = text.find(name)) != std::string::npos;)
                    text.replace(at, name.size(), kStandardStream);
            throw kalvimo::Error(e.Kind(), text.find(kStandardStream) == std::string::npos ? "-: " + text : text);
        }
        if (text.find(BaseName(path)) != std::string::npos)
            throw;
        throw kalvimo::Error(e.Kind(), path + ": " + text);
    }
    host_.End();
    return outcome;
}

void Session::RecoverFolderOf(const std::string& path)
{
    // Finishing a save moves and removes files: only ever under the folder's
    // lock, so that no other Kalvimo is saving there at the same time.
    const std::string full = FolderOfFile(path);
    if (!guarded_.count(full) || !recovered_.insert(full).second)
        return;
    const std::string message =
        kalvimo::RecoverInterruptedSave(kalvimo::platform::Utf8Of(kalvimo::platform::PathOf(path).parent_path()));
    if (!message.empty())
        host_.ShowMessage(message);
}

void Session::NoteInterruptedSave(const std::string& path)
{
    const std::string full = FolderOfFile(path);
    if (full.empty() || !recovered_.insert(full).second)
        return;
    if (kalvimo::InterruptedSaveWaits(full))
        host_.ShowMessage("Im Ordner '" + full +
                          "' wartet eine unterbrochene Sicherung (.kalvimo-save); der nächste schreibende Befehl von "
                          "kalvimo-cli oder der Start von Kalvimo führt sie zu Ende.");
}

void Session::Save(const std::vector<kalvimo::SaveItem>& files, const std::string& step,
                   const std::vector<std::string>& own)
{
    // "-o -": the results go to standard output, nothing is replaced.
    if (files.size() == 1 && files.front().path == kStandardStream) {
        host_.Begin(step.empty() ? "Schreibe die Standardausgabe" : step);
        StandardOutputSink out;
        files.front().produce(out);
        host_.End();
        return;
    }
    for (const kalvimo::SaveItem& f : files)
        RecoverFolderOf(f.path);
    host_.Begin(step.empty() ? "Schreibe " + files.front().path : step);
    std::vector<kalvimo::FileOfTable> replaced;
    for (const kalvimo::SaveItem& f : files)
        if (std::none_of(own.begin(), own.end(), [&](const std::string& o) { return SameFile(o, f.path); }))
            replaced.push_back({f.path, &read_});
    // Every table as its read left it and as it is now: the results of a
    // table that a command reordered, took out or poured stay in its
    // entries up to the larger count.
    std::vector<kalvimo::HeldTable> held;
    for (const TableKind kind : {TableKind::Dat, TableKind::Txt, TableKind::Bunker}) {
        const TableRef t = Table(kind);
        held.push_back({&t.table, std::max(t.count, readCounts_[static_cast<size_t>(kind)])});
    }
    const kalvimo::ReplaceCheck check =
        kalvimo::CheckReplacedFiles(replaced, held, kalvimo::SaveInto::CommandLine, &host_);
    if (check.verdict != kalvimo::ReplaceVerdict::Go)
        throw Failure(check.message);
    kalvimo::SaveAsWhole(files, &host_, &seen_);
    host_.End();
}

} // namespace cli
