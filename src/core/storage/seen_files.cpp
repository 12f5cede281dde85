#include "core/storage/seen_files.h"

#include <filesystem>

#include "core/platform/platform.h"
#include "core/storage/content_hash.h"
#include "core/storage/temp_file.h"

namespace kalvimo {

namespace {
// File systems keep modification times in steps of up to two seconds, and a
// write within the step of the last look leaves the time as it was.
constexpr int64_t kUntrustedNs = 2'000'000'000;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

void SeenFiles::Remember(const std::string& path, bool hashed, uint64_t hash, const platform::FileStatus& now)
{
    Seen s;
    s.present = now.exists;
    s.size = now.size;
    s.mtimeNs = now.mtimeNs;
    s.device = now.device;
    s.inode = now.inode;
    s.hashed = hashed;
    s.hash = hash;
    seen_[storage::ComparablePath(path)] = s;
}

void SeenFiles::RememberBeforeRead(const std::string& path)
{
    const platform::FileStatus now = platform::StatusOf(path);
    const int64_t age = NowNs() - now.mtimeNs;
    uint64_t hash = 0;
    const bool hashed = now.exists && now.regular && age < kUntrustedNs && HashFile(path, hash);
    Remember(path, hashed, hash, now);
}

void SeenFiles::RememberWritten(const std::string& path, uint64_t hash, const platform::FileStatus* status)
{
    Remember(path, hashWritten_, hash, status ? *status : platform::StatusOf(path));
}

void SeenFiles::RememberLoneLastLine(const std::string& path, int64_t line)
{
    seen_[storage::ComparablePath(path)].loneLastLine = line;
}

int64_t SeenFiles::LoneLastLine(const std::string& path) const
{
    const auto it = seen_.find(storage::ComparablePath(path));
    return it == seen_.end() ? 0 : it->second.loneLastLine;
}

void SeenFiles::RememberAbsent(const std::string& path) { seen_[storage::ComparablePath(path)] = Seen{}; }

bool SeenFiles::Changed(const std::string& path, bool content) const
{
    const auto it = seen_.find(storage::ComparablePath(path));
    if (it == seen_.end())
        return false;
    const Seen& was = it->second;
    const platform::FileStatus now = platform::StatusOf(path);
    if (now.exists != was.present)
        return true;
    if (!now.exists)
        return false;
    if (now.size != was.size || now.mtimeNs != was.mtimeNs || now.device != was.device || now.inode != was.inode)
        return true;
    uint64_t hash = 0;
    return content && was.hashed && (!HashFile(path, hash) || hash != was.hash);
}

std::string SeenFiles::FirstChange(const std::vector<std::string>& paths, bool content) const
{
    for (const std::string& path : paths)
        if (Changed(path, content))
            return ChangedOnDiskMessage(path);
    return {};
}

std::string LoneLastLineMessage(const std::string& path, int64_t line)
{
    return "Die Datei '" + path + "' endet mit einem halben Result: Zeile " + std::to_string(line) +
           " ist eine Designzeile ohne Punktezeile (vielleicht schreibt der Client gerade). Kalvimo ersetzt die Datei "
           "nicht, damit diese Zeile nicht verloren geht: bitte gleich noch einmal einlesen (\"Daten lesen\") und dann "
           "sichern; bleibt die Zeile, sie von Hand ergänzen oder entfernen.\r\nEs wurde nichts gesichert, alle "
           "Dateien "
           "sind unverändert.";
}

std::string ChangedOnDiskMessage(const std::string& path)
{
    return "Die Datei '" + path +
           "' wurde geändert, seit Kalvimo sie gelesen oder geschrieben hat (etwa vom Client). Bitte die Daten neu "
           "einlesen (\"Daten lesen\") und dann sichern.\r\nEs wurde nichts gesichert, alle Dateien sind unverändert.";
}

} // namespace kalvimo
