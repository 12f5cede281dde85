#pragma once
// The commands of kalvimo-cli. Each takes the words after its name, does its
// work through the core's operations and returns the exit status; refusals
// are thrown (UsageError, Failure, the core's errors).
#include <span>
#include <string>

namespace cli {

struct Command {
    const char* name;
    const char* synopsis; // the call, for the usage lines
    const char* help;     // what it does, for "COMMAND --help"
    int (*run)(int argc, char** argv, int first);
};

std::span<const Command> Commands();

int Stats(int argc, char** argv, int first);
int Rank(int argc, char** argv, int first);
int Dedupe(int argc, char** argv, int first);
int Top1k(int argc, char** argv, int first);
int Upload(int argc, char** argv, int first);
int Merge(int argc, char** argv, int first);
int List(int argc, char** argv, int first);
int History(int argc, char** argv, int first);

} // namespace cli
