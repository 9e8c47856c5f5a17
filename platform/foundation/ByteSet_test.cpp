/*
 * Checks ByteSet against the predicates it is built from. Every byte value is tried at the edges
 * of whole blocks and in the tail after them; a single outsider is tried at every position of
 * texts around the block size; the empty text, the empty set and the limit of four runs are also
 * checked. Texts cycle through a set's members, so each run appears in every block.
 */
#include "platform/foundation/ByteSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t block = ByteSet::blockSize;

struct SetCase {
    const char* name;
    std::function<bool(unsigned char)> isMember;
};

// Runs at both ends of the values, where a byte below a run wraps round, and the sets in use.
const SetCase sets[] = {
    {"printable ASCII but quote and backslash",
     [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }},
    {"Base64 alphabet",
     [](unsigned char c) {
         return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '+' || c == '/';
     }},
    {"four runs from 0x00 to 0xff",
     [](unsigned char c) {
         // The four runs are 0x00 to 0x02, 0x41 alone, 0x80 to 0x8f and 0xff alone, which fills
         // every slot the set holds.
         return c <= 0x02 || c == 0x41 || (c >= 0x80 && c < 0x90) || c == 0xff;
     }},
    {"every value", [](unsigned char) { return true; }},
    {"the top value alone", [](unsigned char c) { return c == 0xff; }},
};

std::string members(const SetCase& set) {
    std::string found;
    for (unsigned value = 0; value < 256; ++value) {
        if (set.isMember(static_cast<unsigned char>(value))) {
            found += static_cast<char>(value);
        }
    }
    return found;
}

// `length` bytes cycling through every member, so that each run is met in every block.
std::string textOf(const std::string& members, std::size_t length) {
    // The members must not be empty, or the modulo below divides by zero; every set passed here
    // has members.
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = members[i % members.size()];
    }
    return text;
}

TEST(ByteSetTest, TakesEveryValueAsItsPredicateDoesInAndAfterWholeBlocks) {
    for (const SetCase& set : sets) {
        SCOPED_TRACE(set.name);
        const ByteSet byteSet(set.isMember);
        // Two whole blocks plus a three-byte tail: positions 0, block - 1 and block fall in the
        // block loop, and 2 * block + 2 falls in the tail loop.
        const std::string text = textOf(members(set), 2 * block + 3);
        EXPECT_TRUE(byteSet.containsAll(text));
        for (unsigned value = 0; value < 256; ++value) {
            for (const std::size_t position : {std::size_t{0}, block - 1, block, 2 * block + 2}) {
                SCOPED_TRACE(testing::Message() << "value " << value << " at " << position);
                std::string changed = text;
                changed[position] = static_cast<char>(value);
                EXPECT_EQ(byteSet.containsAll(changed),
                          set.isMember(static_cast<unsigned char>(value)));
            }
        }
    }
}

TEST(ByteSetTest, FindsOneOutsiderAtAnyPositionOfATextAroundTheBlockSize) {
    // The Base64 set, which leaves out '=', so '=' serves as the outsider.
    const SetCase& set = sets[1];
    const ByteSet byteSet(set.isMember);
    const std::string memberText = members(set);
    // Lengths just below, at and just above one and two blocks, so the outsider is found both in a
    // full block and in a tail of one byte or block - 1 bytes.
    for (const std::size_t length :
         {std::size_t{1}, block - 1, block, block + 1, 2 * block - 1, 2 * block, 2 * block + 1}) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        const std::string text = textOf(memberText, length);
        EXPECT_TRUE(byteSet.containsAll(text));
        for (std::size_t position = 0; position < length; ++position) {
            std::string changed = text;
            changed[position] = '=';
            EXPECT_FALSE(byteSet.containsAll(changed)) << "at " << position;
        }
    }
}

TEST(ByteSetTest, TheEmptyTextIsAlwaysContainedAndTheEmptySetHoldsNothing) {
    // With no members, runCount_ stays zero, so containsAll answers only whether the text is
    // empty.
    const ByteSet none([](unsigned char) { return false; });
    EXPECT_TRUE(none.containsAll(""));
    EXPECT_FALSE(none.containsAll(std::string(1, '\0')));
    EXPECT_FALSE(none.containsAll(std::string(block, 'a')));
    EXPECT_TRUE(ByteSet(sets[4].isMember).containsAll(""));
}

TEST(ByteSetTest, RefusesASetOfMoreRunsThanItHolds) {
    // Even values make 128 runs of one value each, so the fifth run throws; 1, 3, 5 and 7 are
    // exactly four runs.
    EXPECT_THROW(ByteSet([](unsigned char c) { return c % 2 == 0; }), std::length_error);
    EXPECT_NO_THROW(ByteSet([](unsigned char c) { return c == 1 || c == 3 || c == 5 || c == 7; }));
}

}  // namespace
