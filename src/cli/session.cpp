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
#include "core/commands/read_table.h"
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

kalvimo::TableId TableFor(const std::string& path)
{
    const std::string name = BaseName(path);
    if (name == "results.txt")
        return kalvimo::TableId::Txt;
    if (name == "bunker.rst")
        return kalvimo::TableId::Bunker;
    return kalvimo::TableId::Dat;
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

kalvimo::FileTable& Session::Load(const std::string& given, kalvimo::TableId id, bool missingIsEmpty)
{
    const std::string path = Readable(given);
    if (given != kStandardStream)
        RecoverFolderOf(path);
    kalvimo::FileTable& t = Table(id);
    t.Figures = {};
    seen_.RememberBeforeRead(path);
    readCounts_[static_cast<size_t>(id)] = 0;
    std::error_code ignored;
    if (!missingIsEmpty || std::filesystem::exists(kalvimo::platform::PathOf(path), ignored))
        Read(path, [&] {
            kalvimo::ReadFileTable(*store_, id, path, BaseName(path), seen_, kalvimo::FailedRead::EndsRun, &host_);
        });
    read_.Add(path);
    readCounts_[static_cast<size_t>(id)] = t.Figures.Count;
    return t;
}

kalvimo::Figures Session::Figures(const std::string& given, kalvimo::TableId id)
{
    const std::string path = Readable(given);
    if (given != kStandardStream)
        NoteInterruptedSave(path);
    // The figures of a file of any size: stats keeps no results.
    kalvimo::FileTable& t = Table(id);
    t.Figures = {};
    Read(path, [&] { kalvimo::ReadResultFiguresOfAnySize(path, t.Table, t.Figures, &host_); });
    return t.Figures;
}

void Session::Read(const std::string& path, const std::function<void()>& read)
{
    host_.Begin("Lese " + path);
    try {
        read();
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
    for (const kalvimo::TableId id : {kalvimo::TableId::Dat, kalvimo::TableId::Txt, kalvimo::TableId::Bunker}) {
        const kalvimo::FileTable& t = Table(id);
        held.push_back({&t.Table, std::max(t.Figures.Count, readCounts_[static_cast<size_t>(id)])});
    }
    const kalvimo::ReplaceCheck check =
        kalvimo::CheckReplacedFiles(replaced, held, kalvimo::SaveInto::CommandLine, &host_);
    if (check.verdict != kalvimo::ReplaceVerdict::Go)
        throw Failure(check.message);
    kalvimo::SaveAsWhole(files, &host_, &seen_);
    host_.End();
}

} // namespace cli
