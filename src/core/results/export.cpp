#include "core/results/export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "core/errors.h"
#include "core/ranking/sorts.h"

namespace kalvimo {

std::string MachineNumber(double v)
{
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return std::string(digits, end);
}

std::string MachineTenths(int64_t tenths)
{
    const bool negative = tenths < 0;
    // Through unsigned arithmetic so that the lowest value has its magnitude too.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(tenths) : static_cast<uint64_t>(tenths);
    std::string s = (negative ? "-" : "") + std::to_string(magnitude / 10);
    if (magnitude % 10 != 0)
        s += "." + std::to_string(magnitude % 10);
    return s;
}

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when none begins there.
size_t Utf8Length(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80)
        return 1;
    size_t length = 0;
    uint32_t low = 0; // the lowest code point of that length (no overlong forms)
    uint32_t code = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, low = 0x80, code = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, low = 0x800, code = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, low = 0x10000, code = b & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string ValidUtf8(std::string_view text)
{
    // Design lines are mostly plain ASCII: those are taken as they are.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8Length(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string CsvField(std::string_view text)
{
    const std::string valid = ValidUtf8(text);
    const bool quoted = valid.find_first_of(",\"\r\n") != std::string::npos ||
                        (!valid.empty() && (valid.front() == ' ' || valid.back() == ' '));
    if (!quoted)
        return valid;
    std::string out = "\"";
    for (const char c : valid) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string TsvField(std::string_view text)
{
    std::string out = ValidUtf8(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return out;
}

std::string JsonString(std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : ValidUtf8(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0x0Fu];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::vector<int32_t> FileOrder(int32_t count, int32_t n)
{
    n = std::clamp(n, 0, std::max(count, 0));
    std::vector<int32_t> positions(static_cast<size_t>(n));
    for (int32_t k = 1; k <= n; ++k)
        positions[static_cast<size_t>(k - 1)] = k;
    return positions;
}

std::vector<int32_t> RankedPositions(const ResultTable& table, int32_t count, SortKey key, int32_t n)
{
    n = std::clamp(n, 0, std::max(count, 0));
    if (n == 0)
        return {};
    // The sorts compare only their key; a scratch table of keys without
    // lines carries each result's position in the field the other sort
    // uses, so that the exact order of the ranking comes back as positions.
    const TResult* source = table.Entries(count);
    auto scratch = std::make_unique<ResultTable>(table.Capacity());
    TResult* keys = scratch->Entries(count);
    for (int32_t k = 1; k <= count; ++k) {
        if (key == SortKey::Percent) {
            keys[k].Percent = source[k].Percent;
            keys[k].Points = k;
        } else {
            keys[k].Points = source[k].Points;
            keys[k].Percent = k;
        }
    }
    if (key == SortKey::Percent)
        SortFirstByPercent(*scratch, count, n, nullptr);
    else
        SortFirstByPoints(*scratch, count, n, nullptr);
    std::vector<int32_t> positions(static_cast<size_t>(n));
    for (int32_t k = 1; k <= n; ++k)
        positions[static_cast<size_t>(k - 1)] =
            key == SortKey::Percent ? keys[k].Points : static_cast<int32_t>(keys[k].Percent);
    return positions;
}

namespace {

std::string JsonNumber(double v) { return std::isfinite(v) ? MachineNumber(v) : "null"; }

// Gathers output and hands it to the sink in blocks of 256 KiB.
class Blocks {
public:
    explicit Blocks(ByteSink& sink) : sink_(sink) {}
    void Add(const std::string& text)
    {
        bytes_ += text;
        if (bytes_.size() >= kBlock)
            Flush();
    }
    void Flush()
    {
        if (!bytes_.empty())
            sink_.Write(bytes_.data(), bytes_.size());
        bytes_.clear();
    }

private:
    static constexpr size_t kBlock = 256 * 1024;
    ByteSink& sink_;
    std::string bytes_;
};

} // namespace

void WriteExport(const ResultTable& table, std::span<const int32_t> positions, ExportFormat format, ByteSink& sink)
{
    for (const int32_t k : positions)
        if (k < 1 || k > table.Capacity())
            throw InternalError("Position " + std::to_string(k) + " liegt außerhalb der Tabelle");
    Blocks out(sink);
    switch (format) {
    case ExportFormat::Csv:
        out.Add("position,percent,points,design\r\n");
        for (const int32_t k : positions) {
            const TResult& r = table[k];
            out.Add(std::to_string(k) + "," + MachineNumber(r.Percent) + "," + MachineTenths(r.Points) + "," +
                    CsvField(r.DesignLine.View()) + "\r\n");
        }
        break;
    case ExportFormat::Tsv:
        out.Add("position\tpercent\tpoints\tdesign\n");
        for (const int32_t k : positions) {
            const TResult& r = table[k];
            out.Add(std::to_string(k) + "\t" + MachineNumber(r.Percent) + "\t" + MachineTenths(r.Points) + "\t" +
                    TsvField(r.DesignLine.View()) + "\n");
        }
        break;
    case ExportFormat::Json: {
        out.Add("[");
        const char* separator = "\n";
        for (const int32_t k : positions) {
            const TResult& r = table[k];
            out.Add(std::string(separator) + "{\"position\":" + std::to_string(k) +
                    ",\"percent\":" + JsonNumber(r.Percent) + ",\"points\":" + MachineTenths(r.Points) +
                    ",\"design\":" + JsonString(r.DesignLine.View()) + "}");
            separator = ",\n";
        }
        out.Add("\n]\n");
        break;
    }
    }
    out.Flush();
}

bool IsOwnFileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    for (const char* own : {"results.dat", "results.txt", "bunker.rst", "results.dup", "top1k.dat", "mervo.rc"})
        if (name == own)
            return true;
    return false;
}

std::string OwnFileMessage(const std::string& path)
{
    return "'" + path +
           "' ist eine Datei von Kalvimo (Results oder Einstellungen) und wird hier nicht ersetzt: Bitte einen "
           "anderen Namen wählen. Es wurde nichts geschrieben.";
}

} // namespace kalvimo
