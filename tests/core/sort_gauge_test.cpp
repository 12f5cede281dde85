// The gauge of a ranking is set once for each new value, at the first pass
// that has it, also when it is worked out only where it can change.
#include <gtest/gtest.h>

#include <vector>

#include "core/ranking/sorts.h"

namespace kalvimo {
namespace {

// Records each value with the number of passes seen so far, counted through
// the messages of every tenth pass and the values themselves.
class PassHost : public Host {
public:
    void ProcessMessages() override { ++tenths; }
    void SetProgress(int percent) override { log.push_back({percent, tenths}); }
    struct Entry {
        int value;
        int tenths;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> log;
    int tenths = 0;
};

TEST(SortGauge, EachValueComesAtItsFirstPassForAnyCount)
{
    for (int32_t n : {2, 3, 7, 10, 99, 100, 101, 199, 201, 333, 1001, 4096, 12345, 65537}) {
        SCOPED_TRACE(n);
        std::vector<PassHost::Entry> want;
        int shown = -1;
        for (int32_t i = 1; i <= n - 1; ++i) {
            const int g = GaugeValue(i, n);
            if (g != shown)
                want.push_back({g, (i - 1) / 10});
            shown = g;
        }
        ResultTable table(n);
        PassHost host;
        SortByPoints(table, n, &host);
        EXPECT_EQ(host.log, want);
    }
}

} // namespace
} // namespace kalvimo
