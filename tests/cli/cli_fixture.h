#pragma once
// The fixture of the kalvimo-cli tests: a scratch folder "work" inside the
// tests' temporary folder, generated and hand-written files there, and runs
// of the built program in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "tests/support/temp_dir.h"

namespace clitest {

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root_.empty());
        std::filesystem::create_directory(folder_);
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    void Generate(const std::string& name, int64_t count, uint64_t seed, int64_t dups = 0, int designLength = 16)
    {
        temp_.Generate("work/" + name, count, seed, dups, designLength);
    }
    void Write(const std::string& name, const std::string& bytes) { temp_.Write("work/" + name, bytes); }

    clitest::Run Run(const std::vector<std::string>& args) { return clitest::RunCli(folder_, args); }
    // A refusal: the status, nothing on standard output, and one line on
    // standard error that holds message.
    static void ExpectRefusedInOneLine(const clitest::Run& run, int status, const std::string& message)
    {
        EXPECT_EQ(run.status, status);
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err; // one line
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }

    testfiles::TempDir temp_{"kalvimo-cli-"};
    std::string root_ = temp_.Root().string(), folder_ = root_ + "/work";
};

} // namespace clitest
