#pragma once
// What the commands of src/core/commands give back to the window or to
// kalvimo-cli, which only show or print it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/host.h"
#include "core/results/result_table.h"
#include "core/storage/save_plan.h"
#include "core/storage/save_set.h"
#include "core/storage/seen_files.h"
#include "core/storage/table_files.h"

namespace kalvimo {

// A text for the user that ends a command: the window shows it as a plain
// message or in an error box ("Fehler"), kalvimo-cli prints text as its
// error line.
struct Notice {
    enum class Shown { Message, ErrorBox };
    Shown shown = Shown::Message;
    std::string text;
    // For an error the box reports by its class ("EConvertError"): shown
    // above text in the box.
    std::string errorName;

    static Notice Message(std::string text) { return {Shown::Message, std::move(text), {}}; }
    static Notice ErrorBox(std::string text) { return {Shown::ErrorBox, std::move(text), {}}; }
    // The text of the window's box.
    std::string BoxText() const { return errorName.empty() ? text : errorName + "\r\n" + text; }
};

// What the run knows of the files of its tables, which the read and the
// save keep up to date (indexed by TableId).
struct TableRecords {
    std::array<bool, kFileTableCount>& readThisRun;
    std::array<TableFiles, kFileTableCount>& filesOfTable;
    SeenFiles& seen;
    TableLinks& links;
};

// The file at path gets table[1..Figures.Count] as the table stands when
// the file is written.
SaveItem TableFileItem(const std::string& path, const FileTable& table, Host* host);

// "<file>: <count> Results gesichert", the status line after a write.
std::string WrittenText(const std::string& file, int64_t count);
// "<file>: +<appended>, jetzt <held>": results appended and the file's
// results after that, short enough for the status line.
std::string AppendedText(const std::string& file, int64_t appended, int64_t held);

} // namespace kalvimo
