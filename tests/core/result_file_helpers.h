#pragma once
// Helpers of the reader and writer tests: a temporary folder for fixture
// files and a host that counts what the core asks of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/host.h"

namespace kalvimo::testing {

class TempDir {
public:
    TempDir()
    {
#if defined(_WIN32)
        // No mkdtemp on Windows: a random name, made only when it is free.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("kalvimo-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate))
                path_ = candidate;
        }
        if (path_.empty())
            ADD_FAILURE() << "no temporary folder";
#else
        std::string tmpl = (std::filesystem::temp_directory_path() / "kalvimo-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            ADD_FAILURE() << "mkdtemp failed";
        path_ = tmpl;
#endif
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Root() const { return path_; }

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

private:
    std::filesystem::path path_;
};

class CountingHost : public Host {
public:
    void ProcessMessages() override { ++processed; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    int processed = 0;
    std::vector<std::string> messages;
};

} // namespace kalvimo::testing
