#pragma once
// The temporary folder of the core, window and command-line tests: a folder
// of its own under the system's temporary folder, open to nobody else,
// removed with everything in it when the test ends; files are written and
// generated into it by name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "tools/fixtures.h"

namespace testfiles {

class TempDir {
public:
    // The folder's name is prefix followed by six random characters.
    explicit TempDir(const std::string& prefix = "kalvimo-test-")
    {
#if defined(_WIN32)
        // No mkdtemp on Windows: a random name, made only when it is free.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
            if (std::filesystem::create_directory(candidate))
                path_ = candidate;
        }
        if (path_.empty())
            ADD_FAILURE() << "no temporary folder";
#else
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        else
            path_ = pattern;
#endif
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the folder could not be made (the test has failed then).
    const std::filesystem::path& Root() const { return path_; }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

    // Writes bytes to the file name in this folder and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = Path(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
            std::fclose(f);
        }
        return path;
    }

    // Writes a generated result file (tools/fixtures.h) as name in this
    // folder: count results with design lines of designLength bytes, then
    // dups more that repeat an earlier score line. Returns its full path.
    std::string Generate(const std::string& name, int64_t count, uint64_t seed, int64_t dups = 0,
                         int designLength = 16) const
    {
        fixtures::Options o;
        o.seed = seed;
        o.count = count;
        o.duplicates = dups;
        o.designLength = designLength;
        const std::string path = Path(name);
        EXPECT_TRUE(fixtures::WriteResultFile(path, o)) << path;
        return path;
    }

private:
    std::filesystem::path path_;
};

} // namespace testfiles
