#include "core/storage/table_files.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/compiler.h"
#include "core/platform/platform.h"
#include "core/results/reader.h"
#include "core/storage/content_hash.h"
#include "core/storage/temp_file.h"

namespace kalvimo {

namespace {

const char* const kNothingSaved = "Es wurde nichts gesichert, alle Dateien sind unverändert.";

std::string FileName(const std::string& path) { return platform::Utf8Of(platform::PathOf(path).filename()); }

// The folder a prefix of the settings puts a file into.
std::string FolderOf(const std::string& prefix)
{
    const std::string folder = platform::Utf8Of(platform::PathOf(prefix + "x").parent_path());
    return folder.empty() ? "." : folder;
}

// "a", "a und b", "a, b und c".
std::string Listed(const std::vector<std::string>& items)
{
    std::string out;
    for (size_t k = 0; k < items.size(); ++k)
        out += (k == 0 ? "" : k + 1 == items.size() ? " und " : ", ") + items[k];
    return out;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A result's check sum over its two lines; no line holds a line end, so
// the one between them keeps every pair of lines apart.
uint64_t HashOf(std::string_view design, std::string_view score)
{
    ContentHash hash;
    hash.Add(design.data(), design.size());
    hash.Add("\n", 1);
    hash.Add(score.data(), score.size());
    return hash.Value();
}

// The results of the held tables, looked up by check sum and then compared
// line by line: one check sum and one pointer per result, no copy of a line.
class HeldResults {
public:
    explicit HeldResults(const std::vector<HeldTable>& tables)
    {
        size_t n = 0;
        for (const HeldTable& t : tables)
            n += static_cast<size_t>(std::max(t.count, 0));
        entries_.reserve(n);
        for (const HeldTable& t : tables) {
            if (t.count <= 0)
                continue;
            const TResult* results = t.table->Entries(t.count);
            for (int32_t k = 1; k <= t.count; ++k) {
                const TResult& r = results[k];
                // An entry of two empty lines is an emptied one, no result.
                if (!r.DesignLine.empty() || !r.ScoreLine.empty())
                    entries_.emplace_back(HashOf(r.DesignLine, r.ScoreLine), &r);
            }
        }
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    }

    // The first entry at or after from with a check sum of at least hash,
    // found by steps that double from there: looked up in ascending order,
    // the check sums of a batch walk through the entries once, near where
    // the one before ended.
    size_t From(size_t from, uint64_t hash) const
    {
        size_t step = 1, low = from, high = from;
        while (high < entries_.size() && entries_[high].first < hash) {
            low = high + 1;
            high = std::min(entries_.size(), high + step);
            step *= 2;
        }
        const auto at = std::lower_bound(entries_.begin() + static_cast<ptrdiff_t>(low),
                                         entries_.begin() + static_cast<ptrdiff_t>(high), hash,
                                         [](const Entry& e, uint64_t h) { return e.first < h; });
        return static_cast<size_t>(at - entries_.begin());
    }

    // Whether a held result at or after entry at, with check sum hash, has
    // these two lines.
    bool HoldsAt(size_t at, uint64_t hash, std::string_view design, std::string_view score) const
    {
        for (; at < entries_.size() && entries_[at].first == hash; ++at)
            if (entries_[at].second->DesignLine == design && entries_[at].second->ScoreLine == score)
                return true;
        return false;
    }

    // Fetches the lines of the held result at entry at ahead of their
    // comparison: they lie scattered over the files' bytes.
    KALVIMO_ALWAYS_INLINE void Prefetch(size_t at) const
    {
        if (at < entries_.size()) {
            const TResult* r = entries_[at].second;
            KALVIMO_PREFETCH(r->DesignLine.data());
            KALVIMO_PREFETCH(r->ScoreLine.data());
        }
    }

    KALVIMO_ALWAYS_INLINE void PrefetchRecord(size_t at) const
    {
        if (at < entries_.size())
            KALVIMO_PREFETCH(entries_[at].second);
    }

private:
    using Entry = std::pair<uint64_t, const TResult*>;
    std::vector<Entry> entries_;
};

// The results of a file as they stream past, looked up in the held results a
// batch at a time in the order of their check sums, so that the lookups walk
// through the index instead of jumping all over it, and the held lines are
// fetched ahead of their comparison. The check sums of results no table
// holds go into lost.
class LostResults {
public:
    LostResults(const HeldResults& index, std::unordered_set<uint64_t>& lost) : index_(index), lost_(lost) {}

    void Add(std::string_view design, std::string_view score)
    {
        pending_.push_back(Pending{HashOf(design, score), bytes_.size(), design.size(), score.size(), 0});
        bytes_.append(design).append(score);
        if (pending_.size() == kBatch)
            Flush();
    }

    void Flush()
    {
        std::sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) { return a.hash < b.hash; });
        size_t from = 0;
        for (Pending& p : pending_)
            p.at = from = index_.From(from, p.hash);
        // The held record of a result some places ahead is fetched, and the
        // lines of one nearer, once its record is there.
        constexpr size_t kRecordAhead = 32, kLinesAhead = 16;
        for (size_t k = 0; k < pending_.size(); ++k) {
            if (k + kRecordAhead < pending_.size())
                index_.PrefetchRecord(pending_[k + kRecordAhead].at);
            if (k + kLinesAhead < pending_.size())
                index_.Prefetch(pending_[k + kLinesAhead].at);
            const Pending& p = pending_[k];
            const std::string_view design(bytes_.data() + p.offset, p.designSize);
            const std::string_view score(bytes_.data() + p.offset + p.designSize, p.scoreSize);
            if (!index_.HoldsAt(p.at, p.hash, design, score))
                lost_.insert(p.hash);
        }
        pending_.clear();
        bytes_.clear();
    }

private:
    // Large enough that the check sums of a batch lie close together in the
    // index (500000 held results: about 250 entries, 4 KiB, apart), small
    // enough that its lines take little memory (about half a MiB).
    static constexpr size_t kBatch = 2048;

    struct Pending {
        uint64_t hash;
        size_t offset; // of the design line in bytes_, the score line after it
        size_t designSize, scoreSize;
        size_t at; // where its check sum starts in the index
    };

    const HeldResults& index_;
    std::unordered_set<uint64_t>& lost_;
    std::vector<Pending> pending_;
    std::string bytes_;
};

std::string SourceFolderRefusal(const std::vector<UnreadFile>& unread)
{
    if (unread.size() == 1) {
        const std::string name = FileName(unread[0].path);
        return name + " enthält " + std::to_string(unread[0].results) +
               " Results, wurde aber nicht eingelesen: Sichern würde sie durch eine Tabelle ersetzen, die nicht aus "
               "dieser Datei stammt.\r\nBitte " +
               Quoted(name) + " ankreuzen und \"Daten lesen\".\r\n" + kNothingSaved;
    }
    std::vector<std::string> counted, boxes;
    for (const UnreadFile& u : unread) {
        counted.push_back(FileName(u.path) + " (" + std::to_string(u.results) + " Results)");
        boxes.push_back(Quoted(FileName(u.path)));
    }
    return Listed(counted) +
           " wurden nicht eingelesen: Sichern würde ihre Results durch Tabellen ersetzen, die nicht aus diesen "
           "Dateien stammen.\r\nBitte " +
           Listed(boxes) + " ankreuzen und \"Daten lesen\".\r\n" + kNothingSaved;
}

std::string OtherFolderQuestion(const std::vector<UnreadFile>& losing)
{
    std::string text = losing.size() == 1 ? "Sichern würde im Zielordner eine Datei ersetzen, die Kalvimo weder "
                                            "eingelesen noch dorthin gesichert hat:"
                                          : "Sichern würde im Zielordner Dateien ersetzen, die Kalvimo weder "
                                            "eingelesen noch dorthin gesichert hat:";
    for (const UnreadFile& u : losing)
        text += "\r\n" + std::to_string(u.lost) + " Results von " + FileName(u.path) +
                " im Zielordner stünden in keiner Datei mehr.";
    return text + "\r\nTrotzdem sichern?";
}

std::string CommandLineRefusal(const std::vector<UnreadFile>& losing)
{
    std::vector<std::string> counted, paths;
    for (const UnreadFile& u : losing) {
        counted.push_back(std::to_string(u.lost) + " Results von " + u.path);
        paths.push_back(u.path);
    }
    return Listed(counted) + " stünden in keiner Datei mehr: " + Listed(paths) +
           (losing.size() == 1 ? " wurde" : " wurden") +
           " nicht gelesen, und keine gelesene oder geschriebene Tabelle enthält sie. " + kNothingSaved;
}

} // namespace

void TableFiles::Read(const std::string& path)
{
    keys_.clear();
    Add(path);
}

void TableFiles::Add(const std::string& path)
{
    std::string key = storage::ComparablePath(path);
    if (std::find(keys_.begin(), keys_.end(), key) == keys_.end())
        keys_.push_back(std::move(key));
}

bool TableFiles::Holds(const std::string& path) const
{
    return std::find(keys_.begin(), keys_.end(), storage::ComparablePath(path)) != keys_.end();
}

bool SameFolder(const std::string& prefixA, const std::string& prefixB)
{
    const std::string a = FolderOf(prefixA), b = FolderOf(prefixB);
    const platform::FileStatus sa = platform::StatusOf(a), sb = platform::StatusOf(b);
    if (sa.exists && sb.exists)
        return sa.device == sb.device && sa.inode == sb.inode;
    return storage::ComparablePath(a) == storage::ComparablePath(b);
}

std::vector<UnreadFile> FindUnreadFiles(const std::vector<FileOfTable>& files, const std::vector<HeldTable>* held,
                                        Host* host)
{
    Host noHost;
    if (!host)
        host = &noHost;
    std::vector<const FileOfTable*> candidates;
    for (const FileOfTable& f : files) {
        if (f.table && f.table->Holds(f.path))
            continue;
        const platform::FileStatus status = platform::StatusOf(f.path);
        if (status.exists && status.regular && status.size > 0)
            candidates.push_back(&f);
    }
    std::vector<UnreadFile> unread;
    if (candidates.empty())
        return unread;
    std::optional<HeldResults> index;
    if (held)
        index.emplace(*held);
    for (const FileOfTable* f : candidates) {
        UnreadFile u{f->path};
        std::unordered_set<uint64_t> lost; // by check sum, to count each once
        std::optional<LostResults> check;
        if (index)
            check.emplace(*index, lost);
        StreamResults(f->path, [&](std::string_view design, std::string_view score) {
            ++u.results;
            if (check)
                check->Add(design, score);
            host->ProcessMessages();
            return true;
        });
        if (check)
            check->Flush();
        u.lost = static_cast<int64_t>(lost.size());
        if (u.results > 0)
            unread.push_back(std::move(u));
    }
    return unread;
}

ReplaceCheck CheckReplacedFiles(const std::vector<FileOfTable>& files, const std::vector<HeldTable>& held,
                                SaveInto into, Host* host)
{
    if (into == SaveInto::SourceFolder) {
        const std::vector<UnreadFile> unread = FindUnreadFiles(files, nullptr, host);
        if (unread.empty())
            return {};
        return {ReplaceVerdict::Refuse, SourceFolderRefusal(unread)};
    }
    std::vector<UnreadFile> losing = FindUnreadFiles(files, &held, host);
    std::erase_if(losing, [](const UnreadFile& u) { return u.lost == 0; });
    if (losing.empty())
        return {};
    if (into == SaveInto::OtherFolder)
        return {ReplaceVerdict::Ask, OtherFolderQuestion(losing)};
    return {ReplaceVerdict::Refuse, CommandLineRefusal(losing)};
}

std::string CheckReadBeforePouring(const std::vector<FileOfTable>& sources)
{
    std::vector<std::string> names, boxes;
    for (const FileOfTable& f : sources) {
        if ((f.table && f.table->Holds(f.path)) || !platform::StatusOf(f.path).exists)
            continue;
        names.push_back(FileName(f.path));
        boxes.push_back(Quoted(FileName(f.path)));
    }
    if (names.empty())
        return {};
    if (names.size() == 1)
        return names[0] +
               " liegt im Quellordner, wurde aber nicht eingelesen: seine Results fehlen in der Tabelle und stünden "
               "nach dem Sichern in keiner Datei.\r\nBitte " +
               boxes[0] + " ankreuzen und \"Daten lesen\".";
    return Listed(names) +
           " liegen im Quellordner, wurden aber nicht eingelesen: ihre Results fehlen in den Tabellen und stünden "
           "nach dem Sichern in keiner Datei.\r\nBitte " +
           Listed(boxes) + " ankreuzen und \"Daten lesen\".";
}

} // namespace kalvimo
