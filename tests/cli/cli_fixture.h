#pragma once
// The fixture of the kalvimo-cli tests: a scratch folder "work" inside a
// folder of its own, generated and hand-written files there, and runs of
// the built program in it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cli_run.h"
#include "tools/fixtures.h"

namespace clitest {

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(_WIN32)
        // No mkdtemp on Windows: a random name, made only when it is free.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() / ("kalvimo-cli-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate))
                root_ = candidate.string();
        }
        ASSERT_FALSE(root_.empty());
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "kalvimo-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
#endif
        folder_ = root_ + "/work";
        std::filesystem::create_directory(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    void Generate(const std::string& name, int64_t count, uint64_t seed, int64_t dups = 0)
    {
        fixtures::Options o;
        o.seed = seed;
        o.count = count;
        o.duplicates = dups;
        o.designLength = 16;
        ASSERT_TRUE(fixtures::WriteResultFile(Path(name), o));
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        FILE* f = std::fopen(Path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    clitest::Run Run(const std::vector<std::string>& args) { return clitest::RunCli(folder_, args); }

    std::string root_, folder_;
};

} // namespace clitest
