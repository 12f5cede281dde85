#pragma once
// The result data of one run of kalvimo-cli: the tables the windows use,
// filled from files the way "Daten lesen" fills them, and written back
// through one save that first checks that no file read has changed since.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "output.h"
#include "results/result_table.h"
#include "terminal_host.h"

namespace cli {

// Which of the windows' tables holds a file: results.txt and bunker.rst by
// their names (100000 results each), any other file results.dat's (500000).
enum class TableKind { Dat, Txt, Bunker };
TableKind TableFor(const std::string& path);

struct TableRef {
    kalvimo::ResultTable& table;
    int32_t& count;
    double& best;
    int32_t& points;
};

class Session {
public:
    Session();
    // The tables are not taken apart: the program ends right after, and
    // freeing a million texts one by one would only cost time.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    kalvimo::ResultStore& Store() { return *store_; }
    TerminalHost& Host() { return host_; }
    TableRef Table(TableKind kind);

    // Reads the file at path into the table of kind, replacing what it held.
    // An error names the file. A missing file is an error unless missingIsEmpty.
    TableRef Load(const std::string& path, TableKind kind, bool missingIsEmpty = false);

    // Writes the files as one save. A file of this run's reads is replaced
    // only when it is still as it was read; a path that no read touched is
    // replaced as it stands.
    void Save(const std::vector<OutputFile>& files);

private:
    std::unique_ptr<kalvimo::ResultStore> store_;
    TerminalHost host_;
    std::map<std::string, FileStamp> read_; // by the file's full path
};

// The same file for two paths (one may not exist yet).
bool SameFile(const std::string& a, const std::string& b);

} // namespace cli
