// skipped-rows.h -- the rows of a test's table that cannot run on this machine, and whether
// any row ran at all.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

// The rows of a table that cannot run on this machine, each named with its reason as it is
// passed over. A test none of whose rows ran skips as a whole with their reasons: it tested
// nothing, and must not pass.
class SkippedRows {
  public:
    explicit SkippedRows(std::size_t rows) : rows_(rows) {}
    void Skip(const std::string &row, const std::string &why) {
        // Flushed at once: a child forked later would otherwise write the buffered line again.
        std::cout << "Skipped: " << row << ": " << why << std::endl;
        ++skipped_;
        if (std::find(whys_.begin(), whys_.end(), why) == whys_.end())
            whys_.push_back(why);
    }
    // Empty where a row ran; otherwise why none did.
    std::string WhyNoneRan() const {
        if (skipped_ < rows_)
            return "";
        std::string all = "no row could run here: ";
        for (std::size_t i = 0; i < whys_.size(); ++i)
            all += (i == 0 ? "" : "; ") + whys_[i];
        return all;
    }

  private:
    std::size_t rows_;
    std::size_t skipped_ = 0;
    std::vector<std::string> whys_;
};
