// Fuzz target: the argument parsing of kalvimo-cli. The input is a command
// line: its first byte picks the option set of one of the commands, the
// rest are the words, separated by NUL bytes. A plain reading of the rules
// says which words, values and help flag result, or that the call is a
// usage error; nothing else may come out.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/args.h"
#include "fuzz_check.h"

namespace kalvimo::fuzz {
namespace {

// The option sets with a value of the commands (stats, rank, dedupe, top1k, upload).
const std::set<std::string> kOptionSets[] = {
    {}, {"--by", "-o"}, {"-o", "--dups"}, {"-o"}, {"--txt", "--bunker", "--target"},
};

// Words of the line, the program and command name in front as argv holds them.
std::vector<std::string> Words(std::string_view bytes)
{
    std::vector<std::string> words = {"kalvimo-cli", "command"};
    if (bytes.empty())
        return words;
    size_t start = 0;
    for (;;) {
        const size_t end = bytes.find('\0', start);
        words.emplace_back(bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return words;
}

struct Plain {
    bool usageError = false;
    std::vector<std::string> words;
    std::map<std::string, std::string> values;
    bool help = false;
};

// The rules word by word: after "--" every word is a word; "--help" and
// "-h" set help; another word of two or more characters starting with "-"
// names an option up to its first "=", which must take a value (after the
// "=", else the next word) and be given once; everything else is a word.
Plain PlainParse(const std::vector<std::string>& argv, const std::set<std::string>& withValue)
{
    Plain p;
    bool ended = false;
    for (size_t i = 2; i < argv.size(); ++i) {
        const std::string& w = argv[i];
        const bool option = !ended && w.size() >= 2 && w[0] == '-';
        if (!option) {
            p.words.push_back(w);
        } else if (w == "--") {
            ended = true;
        } else if (w == "--help" || w == "-h") {
            p.help = true;
        } else {
            const size_t equals = w.find('=');
            const std::string name = w.substr(0, equals);
            std::optional<std::string> value;
            if (equals != std::string::npos)
                value = w.substr(equals + 1);
            else if (i + 1 < argv.size())
                value = argv[++i];
            if (!withValue.count(name) || !value || p.values.count(name)) {
                p.usageError = true;
                return p;
            }
            p.values[name] = *value;
        }
    }
    return p;
}

} // namespace

void CheckCliArgs(std::string_view bytes)
{
    const std::set<std::string>& withValue = kOptionSets[bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 5];
    std::vector<std::string> words = Words(bytes.empty() ? bytes : bytes.substr(1));
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    const Plain expected = PlainParse(words, withValue);
    bool usageError = false;
    cli::Args got;
    try {
        got = cli::ParseArgs(static_cast<int>(words.size()), argv.data(), 2, withValue);
    } catch (const cli::UsageError& e) {
        FUZZ_CHECK(*e.what() != '\0');
        usageError = true;
    }
    FUZZ_CHECK(usageError == expected.usageError);
    if (usageError)
        return;
    FUZZ_CHECK(got.words == expected.words);
    FUZZ_CHECK(got.values == expected.values);
    FUZZ_CHECK(got.help == expected.help);
    for (const auto& [name, value] : expected.values)
        FUZZ_CHECK(got.Required(name) == value);
    for (const std::string& name : withValue) {
        if (expected.values.count(name))
            continue;
        bool missing = false;
        try {
            got.Required(name);
        } catch (const cli::UsageError&) {
            missing = true;
        }
        FUZZ_CHECK(missing);
    }
}

} // namespace kalvimo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kalvimo::fuzz::CheckCliArgs(kalvimo::fuzz::AsText(data, size));
    return 0;
}
