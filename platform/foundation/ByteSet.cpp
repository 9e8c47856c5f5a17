#include "platform/foundation/ByteSet.h"

namespace {

// Written as comparisons of values, which the compiler turns into vector minimum and maximum.
unsigned char least(unsigned char a, unsigned char b) { return a < b ? a : b; }
unsigned char greatest(unsigned char a, unsigned char b) { return a > b ? a : b; }

}  // namespace

bool ByteSet::containsAll(std::string_view text) const {
    if (runCount_ == 0) {
        return text.empty();
    }
    // A copy the text cannot alias, so the compiler keeps it in registers.
    const std::array<Run, 4> runs = runs_;
    // How far a byte lies above a run, zero within it: a byte below the run wraps round to far
    // above it. A byte is outside the set when it lies above every run.
    const auto outside = [&runs](unsigned char byte) {
        const auto above = [byte](Run run) {
            const auto offset = static_cast<unsigned char>(byte - run.first);
            return static_cast<unsigned char>(greatest(offset, run.span) - run.span);
        };
        return least(least(above(runs[0]), above(runs[1])), least(above(runs[2]), above(runs[3])));
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t offset = 0;
    for (; text.size() - offset >= blockSize; offset += blockSize) {
        unsigned char outsiders = 0;
        for (std::size_t i = 0; i < blockSize; ++i) {
            outsiders |= outside(bytes[offset + i]);
        }
        if (outsiders != 0) {
            return false;
        }
    }
    unsigned char outsiders = 0;
    for (; offset < text.size(); ++offset) {
        outsiders |= outside(bytes[offset]);
    }
    return outsiders == 0;
}
