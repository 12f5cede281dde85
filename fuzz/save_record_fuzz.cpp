// Fuzz target: the recovery record reader on arbitrary bytes. What it takes
// names only a save's own work: targets that are bare names or absolute
// paths without "." and "..", temporaries and second names made for exactly
// their target, deletions of the result files alone. Whatever it takes,
// written back and read again, gives the same entries; a record of the
// current version is written back byte for byte.
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "core/storage/save_record.h"
#include "core/storage/temp_file.h"

namespace kalvimo::fuzz {

namespace {

bool PlainTarget(const std::string& t)
{
    if (t.empty() || t.find('\0') != std::string::npos)
        return false;
    if (t[0] != '/')
        return t.find('/') == std::string::npos && t != "." && t != "..";
    if (t.back() == '/')
        return false;
    for (size_t at = 1; at <= t.size();) {
        size_t end = t.find('/', at);
        if (end == std::string::npos)
            end = t.size();
        const std::string part = t.substr(at, end - at);
        if (part.empty() || part == "." || part == "..")
            return false;
        at = end + 1;
    }
    return true;
}

} // namespace

void CheckSaveRecord(std::string_view bytes)
{
    SaveRecord record;
    std::string problem;
    if (!ParseSaveRecord(bytes, record, problem)) {
        FUZZ_CHECK(!problem.empty());
        FUZZ_CHECK(record.entries.empty());
        return;
    }
    FUZZ_CHECK(!record.entries.empty());
    for (const RecordEntry& e : record.entries) {
        FUZZ_CHECK(PlainTarget(e.target));
        const std::string name = storage::NameOf(e.target);
        if (e.kind == RecordEntry::Kind::Delete) {
            FUZZ_CHECK(name == "results.dat" || name == "results.txt" || name == "bunker.rst");
        } else {
            FUZZ_CHECK(e.name.find('/') == std::string::npos);
            FUZZ_CHECK(e.name.size() == name.size() + 1 + 9 + 6);
            FUZZ_CHECK(e.name.compare(0, name.size() + 10, "." + name + ".kalvimo-") == 0);
        }
    }
    const std::string written = FormatSaveRecord(record);
    SaveRecord again;
    FUZZ_CHECK(ParseSaveRecord(written, again, problem));
    FUZZ_CHECK(again.entries.size() == record.entries.size());
    for (size_t k = 0; k < record.entries.size(); ++k) {
        FUZZ_CHECK(again.entries[k].kind == record.entries[k].kind);
        FUZZ_CHECK(again.entries[k].target == record.entries[k].target);
        FUZZ_CHECK(again.entries[k].name == record.entries[k].name);
        FUZZ_CHECK(again.entries[k].before == record.entries[k].before);
    }
    if (bytes.substr(0, 15) == "kalvimo save 2\n")
        FUZZ_CHECK(written == bytes);
}

} // namespace kalvimo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kalvimo::fuzz::CheckSaveRecord(kalvimo::fuzz::AsText(data, size));
    return 0;
}
