#pragma once
// Helpers of the reader and writer tests: the tests' temporary folder for
// fixture files and a host that counts what the core asks of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/host.h"
#include "tests/support/temp_dir.h"

namespace kalvimo::testing {

using testfiles::TempDir;

class CountingHost : public Host {
public:
    void ProcessMessages() override { ++processed; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    int processed = 0;
    std::vector<std::string> messages;
};

} // namespace kalvimo::testing
