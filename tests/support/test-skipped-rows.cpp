// SkippedRows, which a table test asks whether any of its rows ran: a table whose every row was
// passed over must skip as a whole, with the rows' reasons, and never pass as though tested;
// one where a row ran goes on to pass or fail on that row.
#include "skipped-rows.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

TEST(SkippedRows, ATableSkipsAsAWholeOnlyWhereNoRowRan) {
    const struct {
        const char *name;
        std::size_t rows;
        std::vector<std::string> whys; // one for each row passed over
        const char *expected;          // WhyNoneRan
    } cases[] = {
        {"every row ran", 3, {}, ""},
        {"one of three rows ran", 3, {"no seccomp", "no seccomp"}, ""},
        {"no row of three ran, each reason once",
         3,
         {"no seccomp", "not root", "no seccomp"},
         "no row could run here: no seccomp; not root"},
        {"the one row did not run", 1, {"not root"}, "no row could run here: not root"},
    };
    for (const auto &c : cases) {
        SkippedRows skipped(c.rows);
        for (std::size_t i = 0; i < c.whys.size(); ++i)
            skipped.Skip("row " + std::to_string(i + 1), c.whys[i]);
        EXPECT_EQ(skipped.WhyNoneRan(), c.expected) << c.name;
    }
}

} // namespace
