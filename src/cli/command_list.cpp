// list and history: the results of one file for other programs (or a look
// at the best of them), and the formats of stats.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "cli/stats_output.h"
#include "core/numbers/convert.h"
#include "core/results/export.h"
#include "core/results/history.h"

using namespace kalvimo;

namespace cli {

namespace {

// Standard output as a sink, written as the bytes come.
class StandardOutput : public ByteSink {
public:
    void Write(const char* data, size_t size) override
    {
        if (std::fwrite(data, 1, size, stdout) != size)
            throw Failure("die Ausgabe ließ sich nicht schreiben");
    }
};

// The value of option, one of choices, or fallback without it.
std::string Choice(const Args& args, const std::string& option, const std::vector<std::string>& choices,
                   const std::string& fallback)
{
    const auto it = args.values.find(option);
    if (it == args.values.end())
        return fallback;
    std::string names;
    for (const std::string& c : choices) {
        if (it->second == c)
            return c;
        names += (names.empty() ? "" : "|") + c;
    }
    throw UsageError(option + " erwartet " + names + ", nicht '" + it->second + "'");
}

const std::string& OneFile(const Args& args)
{
    if (args.words.size() != 1)
        throw UsageError(args.words.empty() ? "die Datei fehlt" : "nur eine Datei erwartet");
    return args.words[0];
}

// --top N: how many of the results; all of them without it.
int32_t TopOf(const Args& args)
{
    const auto it = args.values.find("--top");
    if (it == args.values.end())
        return INT32_MAX;
    const std::string& n = it->second;
    if (n.empty() || n.size() > 10 || n.find_first_not_of("0123456789") != std::string::npos ||
        std::stoll(n) > INT32_MAX)
        throw UsageError("--top erwartet eine Zahl von Results, nicht '" + n + "'");
    const long long value = std::stoll(n);
    return static_cast<int32_t>(value);
}

} // namespace

int List(int argc, char** argv, int first)
{
    const Args args = ParseArgs(argc, argv, first, {"--by", "--top", "--format"});
    const std::string by = Choice(args, "--by", {"percent", "points"}, "");
    const int32_t top = TopOf(args);
    const std::string format = Choice(args, "--format", {"text", "csv", "tsv", "json"}, "text");
    const std::string& path = OneFile(args);
    Session session;
    const FileTable& t = session.Load(path, TableFor(path));
    const std::vector<int32_t> positions =
        by.empty()
            ? FileOrder(t.Figures.Count, top)
            : RankedPositions(t.Table, t.Figures.Count, by == "percent" ? SortKey::Percent : SortKey::Points, top);
    StandardOutput out;
    if (format == "text") {
        std::string lines;
        for (const int32_t k : positions) {
            const TResult& r = t.Table[k];
            lines += IntToStr(k) + "\t" + FormatGeneral(r.Percent) + "\t" + FormatTenths(r.Points) + "\t" +
                     std::string(r.DesignLine.View()) + "\n";
            if (lines.size() >= 256 * 1024) {
                out.Write(lines.data(), lines.size());
                lines.clear();
            }
        }
        out.Write(lines.data(), lines.size());
    } else {
        WriteExport(t.Table, positions,
                    format == "csv"   ? ExportFormat::Csv
                    : format == "tsv" ? ExportFormat::Tsv
                                      : ExportFormat::Json,
                    out);
    }
    return 0;
}

int History(int argc, char** argv, int first)
{
    const Args args = ParseArgs(argc, argv, first, {"--format"});
    const std::string format = Choice(args, "--format", {"csv", "json"}, "csv");
    const std::string& path = OneFile(args);
    Session session;
    const FileTable& t = session.Load(path, TableFor(path));
    StandardOutput out;
    WriteHistory(MakeHistory(t.Table, t.Figures.Count), format == "csv" ? HistoryFormat::Csv : HistoryFormat::Json,
                 out);
    return 0;
}

StatsOutput::StatsOutput(const Args& args)
{
    const std::string format = Choice(args, "--format", {"text", "tsv", "json"}, "text");
    form_ = format == "text" ? Form::Text : format == "tsv" ? Form::Tsv : Form::Json;
    if (form_ == Form::Tsv)
        lines_ = "file\tresults\tbest\tpoints\n";
}

void StatsOutput::Add(const std::string& path, int32_t count, double best, int32_t points)
{
    switch (form_) {
    case Form::Text:
        lines_ += path + "\t" + IntToStr(count) + "\t" + FormatGeneral(best) + "\t" + FormatTenths(points) + "\n";
        break;
    case Form::Tsv:
        lines_ +=
            TsvField(path) + "\t" + IntToStr(count) + "\t" + MachineNumber(best) + "\t" + MachineTenths(points) + "\n";
        break;
    case Form::Json:
        lines_ += std::string(lines_.empty() ? "[\n" : ",\n") + "{\"file\":" + JsonString(path) +
                  ",\"results\":" + IntToStr(count) + ",\"best\":" + MachineNumber(best) +
                  ",\"points\":" + MachineTenths(points) + "}";
        break;
    }
}

std::string StatsOutput::Text() const
{
    if (form_ != Form::Json)
        return lines_;
    return (lines_.empty() ? std::string("[") : lines_) + "\n]\n";
}

} // namespace cli
