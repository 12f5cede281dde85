#pragma once
// Runs the built kalvimo-cli in a folder and collects its exit status and
// output; reads a folder's files byte for byte to see that nothing changed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../support/test_files.h"

namespace clitest {

struct Run {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::string& path) { return testfiles::ReadAll(path); }

// kalvimo-cli ARGS... with folder as its working folder; stdin is empty.
inline Run RunCli(const std::string& folder, const std::vector<std::string>& args)
{
    const std::string outPath = folder + "/../cli-stdout", errPath = folder + "/../cli-stderr";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        std::vector<char*> argv;
        std::string program = KALVIMO_CLI;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Run run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

// Every file of a folder (names and bytes), to compare before and after.
inline std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files[e.path().filename().string()] = e.is_regular_file() ? ReadFile(e.path().string()) : "<not a file>";
    return files;
}

} // namespace clitest
