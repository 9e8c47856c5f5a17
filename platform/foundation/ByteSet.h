#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

// A set of byte values, held as at most four runs of consecutive values, that tells whether a
// whole document lies in it at memory speed: the scan takes every byte of a block the same way,
// without a branch, which the compiler vectorises, and looks at the result once per block.
class ByteSet {
  public:
    // The scan stops at the first block holding a byte outside the set.
    static constexpr std::size_t blockSize = 256;

    // The values for which `isMember` holds. Meant for sets made once, as constants, where a set
    // of more runs fails to compile.
    template <typename Predicate>
    explicit constexpr ByteSet(Predicate isMember) {
        for (unsigned value = 0; value < 256; ++value) {
            if (!isMember(static_cast<unsigned char>(value))) {
                continue;
            }
            if (runCount_ > 0 &&
                runs_[runCount_ - 1].first + runs_[runCount_ - 1].span + 1u == value) {
                ++runs_[runCount_ - 1].span;
                continue;
            }
            if (runCount_ == runs_.size()) {
                throw std::length_error("a byte set of more than four runs");
            }
            runs_[runCount_++] = {static_cast<unsigned char>(value), 0};
        }
        // Unused runs repeat the first, so that the scan takes every byte through all four.
        for (std::size_t run = runCount_; run > 0 && run < runs_.size(); ++run) {
            runs_[run] = runs_[0];
        }
    }

    // Whether every byte of `text` is in the set; true for the empty text.
    bool containsAll(std::string_view text) const;

  private:
    // The values `first` to `first + span`.
    struct Run {
        unsigned char first;
        unsigned char span;
    };

    std::array<Run, 4> runs_{};
    std::size_t runCount_ = 0;
};
