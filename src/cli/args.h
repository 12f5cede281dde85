#pragma once
// The command line of one command: its words, its options with a value, and
// the refusals of a wrong call (usage errors, exit status 2).
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A refusal of the work itself (exit status 1), with the message shown.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Args {
    std::vector<std::string> words;            // everything that is no option
    std::map<std::string, std::string> values; // option -> its value
    bool help = false;                         // --help was given

    // The value of a required option; throws UsageError when it is missing.
    const std::string& Required(const std::string& option) const;
};

// Takes argv[first..argc-1]. Every option in withValue takes the next word
// as its value ("-o OUT" or "-o=OUT"); any other word starting with "-"
// (other than "-" itself) is a UsageError, as is an option given twice.
Args ParseArgs(int argc, char** argv, int first, const std::set<std::string>& withValue);

} // namespace cli
