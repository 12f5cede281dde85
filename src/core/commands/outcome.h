#pragma once
// What the commands of src/core/commands give back to the window or to
// kalvimo-cli, which only show or print it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/host.h"
#include "core/results/result_table.h"
#include "core/settings/settings_values.h"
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

// The state of a run beside its tables, one object that the windows and the
// core's commands share: the settings values, and what the run knows of the
// files of its tables, which the read and the save keep up to date (indexed
// by TableId).
struct RunState {
    // The settings values (folders, style, colours, reconciliation figures).
    SettingsValues Settings;
    // Whether each file's table was read in this run; only such a table's
    // file is deleted when it became empty.
    std::array<bool, kFileTableCount> ReadThisRun{};
    // The files whose results each table holds: the file its latest read
    // read, and every file a save wrote it to since. A save does not replace
    // another file with results without a word, and the upload set builder
    // does not pour into a table whose file in the source folder it does not
    // hold.
    std::array<TableFiles, kFileTableCount> FilesOfTable;
    // What this run last saw at each result file, read or written; a save
    // refuses to replace a file that has changed since.
    SeenFiles Seen;
    // Tables whose results were moved between them since they were last
    // saved together; results.txt and bunker.rst once results.txt is poured.
    TableLinks SaveLinks;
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
