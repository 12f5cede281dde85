#include "cli/args.h"

namespace cli {

const std::string& Args::Required(const std::string& option) const
{
    const auto it = values.find(option);
    if (it == values.end())
        throw UsageError("die Angabe " + option + " fehlt");
    return it->second;
}

Args ParseArgs(int argc, char** argv, int first, const std::set<std::string>& withValue)
{
    Args args;
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        const std::string word = argv[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            args.words.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "--help" || word == "-h") {
            args.help = true;
            continue;
        }
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        if (!withValue.count(name))
            throw UsageError("unbekannte Angabe " + name);
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else {
            if (i + 1 >= argc)
                throw UsageError("zu " + name + " fehlt der Wert");
            value = argv[++i];
        }
        if (!args.values.emplace(name, value).second)
            throw UsageError(name + " ist doppelt angegeben");
    }
    return args;
}

} // namespace cli
