#include "core/commands/outcome.h"

#include "core/results/writer.h"

namespace kalvimo {

SaveItem TableFileItem(const std::string& path, const FileTable& table, Host* host)
{
    return {path, [&table, host](ByteSink& sink) { WriteResults(table.Table, table.Figures.Count, sink, host); }};
}

std::string WrittenText(const std::string& file, int64_t count)
{
    return file + ": " + std::to_string(count) + " Results gesichert";
}

std::string AppendedText(const std::string& file, int64_t appended, int64_t held)
{
    return file + ": +" + std::to_string(appended) + ", jetzt " + std::to_string(held);
}

} // namespace kalvimo
