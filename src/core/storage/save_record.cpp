#include "core/storage/save_record.h"

#include <algorithm>
#include <cctype>

#include "core/storage/temp_file.h"

namespace kalvimo {

using namespace storage;

namespace {

constexpr std::string_view kHeader2 = "kalvimo save 2";
constexpr std::string_view kHeader1 = "kalvimo save 1";
constexpr std::string_view kTempMark = ".kalvimo-";
constexpr size_t kSuffixLength = 6;

std::string Escaped(const std::string& field)
{
    std::string out;
    for (char c : field) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

bool Unescape(std::string_view field, std::string& out)
{
    out.clear();
    for (size_t k = 0; k < field.size(); ++k) {
        if (field[k] != '\\') {
            out += field[k];
            continue;
        }
        if (++k == field.size())
            return false;
        switch (field[k]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        default: return false;
        }
    }
    return true;
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> out;
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return out;
        start = tab + 1;
    }
}

bool IsBareName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(), platform::BreaksName) && name.find('\0') == std::string::npos;
}

// A bare name, or an absolute path without "." and ".." parts or doubled separators.
bool IsRecordTarget(const std::string& target)
{
    if (IsBareName(target))
        return true;
    if (!IsAbsolutePath(target) || target.find('\0') != std::string::npos || platform::IsSeparator(target.back()))
        return false;
    for (size_t start = platform::RootLength(target); start <= target.size();) {
        size_t end = start;
        while (end < target.size() && !platform::IsSeparator(target[end]))
            ++end;
        const std::string_view part(target.data() + start, end - start);
        if (part.empty() || part == "." || part == ".." || std::any_of(part.begin(), part.end(), platform::BreaksName))
            return false;
        start = end + 1;
    }
    return true;
}

// "-", or device:inode:size:time in decimal digits (the time may be negative).
bool IsIdentity(std::string_view text)
{
    if (text == "-")
        return true;
    int parts = 0;
    for (size_t start = 0; start <= text.size(); ++parts) {
        size_t end = text.find(':', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view part = text.substr(start, end - start);
        if (parts == 3 && !part.empty() && part[0] == '-')
            part.remove_prefix(1);
        if (part.empty() || part.size() > 20)
            return false;
        for (char c : part)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        start = end + 1;
    }
    return parts == 4;
}

// The target a first-version second name was made for: ".NAME.kalvimo-XXXXXX" -> NAME.
std::string TargetNameOf(const std::string& name)
{
    const size_t tail = kTempMark.size() + kSuffixLength;
    if (!IsTemporaryName(name) || name.size() <= tail + 1)
        return {};
    return name.substr(1, name.size() - tail - 1);
}

} // namespace

bool IsDeletableName(const std::string& name)
{
    return name == "results.dat" || name == "results.txt" || name == "bunker.rst";
}

std::string FormatSaveRecord(const SaveRecord& record)
{
    std::string out = std::string(kHeader2) + "\n";
    for (const RecordEntry& e : record.entries) {
        switch (e.kind) {
        case RecordEntry::Kind::Put:
            out += "put\t" + Escaped(e.target) + "\t" + Escaped(e.name) + "\t" + Escaped(e.before) + "\n";
            break;
        case RecordEntry::Kind::Delete: out += "delete\t" + Escaped(e.target) + "\t" + Escaped(e.before) + "\n"; break;
        case RecordEntry::Kind::Backup: out += "backup\t" + Escaped(e.target) + "\t" + Escaped(e.name) + "\n"; break;
        }
    }
    return out;
}

bool ParseSaveRecord(std::string_view text, SaveRecord& record, std::string& problem)
{
    record.entries.clear();
    if (text.size() > kMaxSaveRecordSize) {
        problem = "sie ist zu groß";
        return false;
    }
    if (text.empty() || text.back() != '\n') {
        problem = "sie ist unvollständig (die letzte Zeile ist abgeschnitten)";
        return false;
    }
    const size_t headerEnd = text.find('\n');
    const std::string_view header = text.substr(0, headerEnd);
    const bool second = header == kHeader2;
    if (!second && header != kHeader1) {
        problem = "sie stammt von einer unbekannten Version oder ist beschädigt (Zeile 1)";
        return false;
    }
    int number = 1;
    for (size_t start = headerEnd + 1; start < text.size(); ++number) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::string at = "Zeile " + std::to_string(number + 1);
        const auto fail = [&](const std::string& why) {
            problem = at + ": " + why;
            record.entries.clear();
            return false;
        };
        if (line.find('\r') != std::string_view::npos)
            return fail("unbekannte Zeichen");
        std::vector<std::string> f;
        for (std::string_view raw : Fields(line)) {
            std::string field(raw);
            if (second && !Unescape(raw, field))
                return fail("unbekannte Zeichen");
            f.push_back(field);
        }
        RecordEntry e;
        if (f[0] == "put" && f.size() == 4) {
            e.kind = RecordEntry::Kind::Put;
            if (second) {
                e.target = f[1];
                e.name = f[2];
            } else {
                if (FolderOf(f[1]) != FolderOf(f[2]))
                    return fail("die unfertige Datei liegt nicht neben ihrem Ziel");
                e.target = f[2];
                e.name = NameOf(f[1]);
            }
            e.before = f[3];
        } else if (f[0] == "delete" && f.size() == 3) {
            e.kind = RecordEntry::Kind::Delete;
            e.target = f[1];
            e.before = f[2];
        } else if (f[0] == "backup" && f.size() == (second ? 3u : 2u)) {
            e.kind = RecordEntry::Kind::Backup;
            if (second) {
                e.target = f[1];
                e.name = f[2];
            } else {
                e.name = NameOf(f[1]);
                e.target = FolderOf(f[1]) + TargetNameOf(e.name);
            }
        } else {
            return fail("ein unbekannter Eintrag");
        }
        if (!IsRecordTarget(e.target))
            return fail("ein Ziel außerhalb der Regeln ('" + e.target + "')");
        if (e.kind != RecordEntry::Kind::Delete &&
            (!IsBareName(e.name) || !IsTemporaryNameFor(e.name, NameOf(e.target))))
            return fail("'" + e.name + "' ist keine Datei, die Kalvimo für '" + NameOf(e.target) + "' anlegt");
        if (e.kind == RecordEntry::Kind::Delete && !IsDeletableName(NameOf(e.target)))
            return fail("Kalvimo löscht nie eine Datei namens '" + NameOf(e.target) + "'");
        if (e.kind != RecordEntry::Kind::Backup && !IsIdentity(e.before))
            return fail("ein unbekannter Dateizustand");
        record.entries.push_back(std::move(e));
    }
    if (record.entries.empty()) {
        problem = "sie nennt keine Datei";
        return false;
    }
    return true;
}

} // namespace kalvimo
