/*
 * Reads a zone file's bytes and answers ICU's offset queries from them. headerAt reads a header's
 * six counts, dataSize gives the length they imply so that fromBytes can check it against the
 * bytes, readData turns the data block into Rules, and closingRuleText takes the rule that follows
 * the 64-bit block. The Rules are immutable once built and shared by every clone. stateAt and
 * correctionAt answer for UTC instants, and spanReadingWallTime first turns a wall time into an
 * instant of the right span.
 */
#include "platform/foundation/ZoneFileTimeZone.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/foundation/CivilDays.h"
#include "platform/foundation/PosixTimeZone.h"

// readData only accepts changes and leap seconds in strictly rising order, so the upper_bound
// searches below can rely on them being sorted.
struct ZoneFileTimeZone::Rules {
    struct State {
        std::int64_t offset;          // seconds east of UTC
        std::int64_t standardOffset;  // the offset of the standard time then in force
        bool daylight;
    };
    struct Change {
        std::int64_t at;  // seconds since 1970
        State state;
    };
    struct Leap {
        std::int64_t at;
        std::int64_t correction;  // seconds counted as leap seconds from then on
    };

    State stateAt(std::int64_t utcSeconds) const;
    std::int64_t correctionAt(std::int64_t utcSeconds) const;
    // For example, an offset of 3600 with 27 leap seconds counted gives 3573.
    std::int64_t offsetAt(std::int64_t utcSeconds) const {
        return stateAt(utcSeconds).offset - correctionAt(utcSeconds);
    }
    std::int64_t nextChangeAfter(std::int64_t utcSeconds) const;
    // An instant of the span whose offset turns the wall time into an instant.
    std::int64_t spanReadingWallTime(std::int64_t wallSeconds) const;

    // The first type that is not daylight saving time, or the first type when every type is
    // daylight.
    State beforeFirst{};
    std::vector<Change> changes;
    std::vector<Leap> leaps;
    // From the last change on; null when the file has no closing rule.
    std::shared_ptr<const PosixTimeZone> closingRule;
    // No instant's offset is wider, so a wall time lies within this of its instants.
    std::int64_t widestOffset = 0;
};

namespace {

using Rules = ZoneFileTimeZone::Rules;

// "TZif", the version byte, 15 reserved bytes, then six 4-byte counts starting at byte 20: 4 + 1 +
// 15 + 24 = 44.
constexpr std::size_t headerSize = 44;
// ICU holds offsets as milliseconds in 32 bits; a file whose offsets or leap seconds could pass
// that is refused.
constexpr std::int64_t widestFileOffset = 1'000'000;
// 24:59:59, and an hour of daylight saving time on it.
constexpr std::int64_t widestRuleOffset = 26 * 3600;

// Big-endian, `width` bytes from `at`; the callers have already checked that these bytes lie
// within `bytes`.
std::uint64_t unsignedAt(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t byte = 0; byte < width; ++byte) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + byte]);
    }
    return value;
}

// Sign extension by xor and subtract: with width 4, the bytes FF FF FF FF give 0xFFFFFFFF ^
// 0x80000000 = 0x7FFFFFFF, minus 0x80000000 wraps to -1.
std::int64_t signedAt(std::string_view bytes, std::size_t at, std::size_t width) {
    const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
    return static_cast<std::int64_t>((unsignedAt(bytes, at, width) ^ sign) - sign);
}

// The fields are in the order they appear in the header, which is the order headerAt fills them.
struct Counts {
    std::uint64_t universalFlags, standardFlags, leaps, changes, types, characters;

    // The size of the data after the header, with times of the given width.
    std::uint64_t dataSize(std::uint64_t timeWidth) const {
        // A change is a time plus a 1-byte type index, a type is 6 bytes, a leap second is a time
        // plus a 4-byte correction, and each flag is one byte. With 1 change, 2 types, 4
        // characters and width 8: 9 + 12 + 4 = 25. Counts of 32 bits cannot overflow 64 bits here.
        return changes * (timeWidth + 1) + types * 6 + characters + leaps * (timeWidth + 4) +
               standardFlags + universalFlags;
    }
};

std::optional<Counts> headerAt(std::string_view bytes, std::size_t at) {
    // The callers keep `at` at or below bytes.size(), so this subtraction cannot wrap.
    if (bytes.size() - at < headerSize || bytes.substr(at, 4) != "TZif") {
        return std::nullopt;
    }
    Counts counts{};
    std::uint64_t* const fields[] = {&counts.universalFlags, &counts.standardFlags,
                                     &counts.leaps,          &counts.changes,
                                     &counts.types,          &counts.characters};
    for (std::size_t field = 0; field < std::size(fields); ++field) {
        *fields[field] = unsignedAt(bytes, at + 20 + 4 * field, 4);
    }
    return counts;
}

// The data after a header at `at`, whose size the caller has checked.
std::shared_ptr<Rules> readData(std::string_view bytes, std::size_t at, const Counts& counts,
                                std::size_t timeWidth) {
    // Without at least one type, states.front() below would have nothing to return.
    if (counts.types == 0) {
        return nullptr;
    }
    // These are the offsets of the blocks in file order: times, type indices, types followed by
    // designation characters, then leap seconds.
    const std::size_t times = at;
    const std::size_t typeIndices = times + counts.changes * timeWidth;
    const std::size_t types = typeIndices + counts.changes;
    const std::size_t leaps = types + counts.types * 6 + counts.characters;

    std::vector<Rules::State> states;
    std::int64_t widestOffset = 0;
    for (std::size_t type = 0; type < counts.types; ++type) {
        const std::size_t entry = types + 6 * type;
        const std::int64_t offset = signedAt(bytes, entry, 4);
        const auto daylight = static_cast<unsigned char>(bytes[entry + 4]);
        const auto designation = static_cast<unsigned char>(bytes[entry + 5]);
        // A designation must index into the characters. The offset limit keeps any offset minus
        // correction within ±2,000,000 s, and 2,000,000,000 ms fits in int32.
        if (daylight > 1 || designation >= counts.characters || offset > widestFileOffset ||
            offset < -widestFileOffset) {
            return nullptr;
        }
        states.push_back({offset, offset, daylight == 1});
        widestOffset = std::max(widestOffset, offset < 0 ? -offset : offset);
    }

    auto rules = std::make_shared<Rules>();
    const auto standard = std::find_if(states.begin(), states.end(),
                                       [](const auto& state) { return !state.daylight; });
    rules->beforeFirst = standard == states.end() ? states.front() : *standard;
    // A daylight change carries the standard offset of the last standard type before it. With
    // types {3600 standard, 7200 daylight} and changes to 0 then 1, the second change gets offset
    // 7200 and standardOffset 3600.
    std::int64_t standardOffset = rules->beforeFirst.offset;
    for (std::size_t change = 0; change < counts.changes; ++change) {
        const std::int64_t instant = signedAt(bytes, times + change * timeWidth, timeWidth);
        const auto type = static_cast<unsigned char>(bytes[typeIndices + change]);
        // Strictly rising times are required, or the searches and the stepping in
        // spanReadingWallTime would go wrong.
        if (type >= counts.types || (change > 0 && instant <= rules->changes.back().at)) {
            return nullptr;
        }
        Rules::State state = states[type];
        if (!state.daylight) {
            standardOffset = state.offset;
        }
        state.standardOffset = standardOffset;
        rules->changes.push_back({instant, state});
    }

    std::int64_t widestCorrection = 0;
    for (std::size_t leap = 0; leap < counts.leaps; ++leap) {
        const std::size_t entry = leaps + leap * (timeWidth + 4);
        const std::int64_t instant = signedAt(bytes, entry, timeWidth);
        const std::int64_t correction = signedAt(bytes, entry + timeWidth, 4);
        if (correction > widestFileOffset || correction < -widestFileOffset ||
            (leap > 0 && instant <= rules->leaps.back().at)) {
            return nullptr;
        }
        rules->leaps.push_back({instant, correction});
        widestCorrection = std::max(widestCorrection, correction < 0 ? -correction : correction);
    }
    // The closing rule's offsets are not bounded by the file's types, so its widest allowed offset
    // is counted too. The correction is added because offsetAt subtracts it.
    rules->widestOffset = std::max(widestOffset, widestRuleOffset) + widestCorrection;
    return rules;
}

// What follows the 64-bit data: a newline, the rule, and one more byte, which the C library
// drops unread (a newline in a sound file); the rule ends at a NUL.
std::string closingRuleText(std::string_view rest) {
    // Given "\nCET-1\n", dropping the first and last byte leaves "CET-1". Without a NUL, find
    // gives npos and the whole text is kept.
    if (rest.size() < 2 || rest.front() != '\n') {
        return {};
    }
    rest = rest.substr(1, rest.size() - 2);
    return std::string(rest.substr(0, rest.find('\0')));
}

}  // namespace

Rules::State Rules::stateAt(std::int64_t utcSeconds) const {
    // A file with no changes keeps beforeFirst even when it has a closing rule.
    if (changes.empty() || utcSeconds < changes.front().at) {
        return beforeFirst;
    }
    if (closingRule && utcSeconds >= changes.back().at) {
        return {closingRule->offsetAt(utcSeconds), closingRule->standardOffset(),
                closingRule->isDaylightAt(utcSeconds)};
    }
    // utcSeconds is at or after the first change here, so prev of the first later change is always
    // valid.
    const auto next = std::upper_bound(
        changes.begin(), changes.end(), utcSeconds,
        [](std::int64_t instant, const Change& change) { return instant < change.at; });
    return std::prev(next)->state;
}

std::int64_t Rules::correctionAt(std::int64_t utcSeconds) const {
    const auto next =
        std::upper_bound(leaps.begin(), leaps.end(), utcSeconds,
                         [](std::int64_t instant, const Leap& leap) { return instant < leap.at; });
    // Before the first leap second, nothing is corrected.
    return next == leaps.begin() ? 0 : std::prev(next)->correction;
}

// The earlier of the next file change (or, past the last one, the closing rule's next change) and
// the next leap second. When there is neither, the result is the int64 maximum, which ends
// spanReadingWallTime's loop.
std::int64_t Rules::nextChangeAfter(std::int64_t utcSeconds) const {
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    const auto change = std::upper_bound(
        changes.begin(), changes.end(), utcSeconds,
        [](std::int64_t instant, const Change& change) { return instant < change.at; });
    if (change != changes.end()) {
        next = change->at;
    } else if (closingRule && !changes.empty()) {
        next = closingRule->nextChangeAfter(utcSeconds);
    }
    const auto leap =
        std::upper_bound(leaps.begin(), leaps.end(), utcSeconds,
                         [](std::int64_t instant, const Leap& leap) { return instant < leap.at; });
    return leap == leaps.end() ? next : std::min(next, leap->at);
}

// Between two changes the offset is fixed, so each such span holds the wall time at most once:
// the last span whose start the wall time, read with its offset, does not precede gives the
// later instant, and in a gap the span before it.
std::int64_t Rules::spanReadingWallTime(std::int64_t wallSeconds) const {
    // Every instant of this wall time lies in [earliest, latest]. The result starts at earliest,
    // the span already in force before any change in the window.
    const std::int64_t earliest = wallSeconds - widestOffset;
    const std::int64_t latest = wallSeconds + widestOffset;
    std::int64_t chosen = earliest;
    for (std::int64_t start = nextChangeAfter(earliest); start <= latest;
         start = nextChangeAfter(start)) {
        // Example: with 3600 changing to 7200 at T, the wall time T + 5400 falls in the gap. T +
        // 5400 - 7200 < T, so T is not chosen, and earliest, which is still read with 3600, stays.
        // With 7200 changing to 3600 at T, the same wall time gives T + 1800 >= T, so the later
        // span is chosen.
        if (wallSeconds - offsetAt(start) >= start) {
            chosen = start;
        }
    }
    return chosen;
}

// This defines the getStaticClassID and getDynamicClassID that the header declares.
UOBJECT_DEFINE_RTTI_IMPLEMENTATION(ZoneFileTimeZone)

std::unique_ptr<ZoneFileTimeZone> ZoneFileTimeZone::fromBytes(
    std::string_view bytes, const std::optional<std::string>& identifier) {
    const auto first = headerAt(bytes, 0);
    if (!first) {
        return nullptr;
    }
    // The first block is checked even for later versions, because the second header comes after
    // it.
    const std::uint64_t firstData = first->dataSize(4);
    if (firstData > bytes.size() - headerSize) {
        return nullptr;
    }
    std::shared_ptr<Rules> rules;
    std::string ruleText;
    // headerAt has checked 44 bytes, so byte 4 exists. A NUL there means version 1, and any other
    // byte means a 64-bit block follows.
    if (bytes[4] == '\0') {
        rules = readData(bytes, headerSize, *first, 4);
    } else {
        // Later versions repeat the data with 64-bit times after the first, then the rule.
        const std::size_t secondHeader = headerSize + firstData;
        const auto second = headerAt(bytes, secondHeader);
        // The header read has already assured at least headerSize bytes from secondHeader on, so
        // the subtraction cannot wrap.
        if (!second || second->dataSize(8) > bytes.size() - secondHeader - headerSize) {
            return nullptr;
        }
        rules = readData(bytes, secondHeader + headerSize, *second, 8);
        ruleText = closingRuleText(bytes.substr(secondHeader + headerSize + second->dataSize(8)));
    }
    if (!rules) {
        return nullptr;
    }
    // The rule's text becomes the name only when no identifier is given and the rule can be read.
    std::string name = identifier.value_or("Etc/Unknown");
    if (!ruleText.empty()) {
        auto rule = PosixTimeZone::fromRule(ruleText);
        if (rule && !identifier) {
            name = ruleText;
        }
        // A rule the C library cannot read leaves it on UTC.
        rules->closingRule = rule ? std::move(rule) : PosixTimeZone::fromRule("UTC0");
    }
    return std::unique_ptr<ZoneFileTimeZone>(new ZoneFileTimeZone(name, std::move(rules)));
}

// The fields become wall seconds, which are resolved to an instant of the right span; that
// instant's total offset is returned in milliseconds.
int32_t ZoneFileTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day,
                                    uint8_t /*dayOfWeek*/, int32_t millis,
                                    UErrorCode& status) const {
    if (U_FAILURE(status)) {
        return 0;
    }
    const std::int64_t wallSeconds = secondsOfFields(era, year, month, day, millis);
    return static_cast<int32_t>(rules_->offsetAt(rules_->spanReadingWallTime(wallSeconds)) * 1000);
}

int32_t ZoneFileTimeZone::getOffset(uint8_t era, int32_t year, int32_t month, int32_t day,
                                    uint8_t dayOfWeek, int32_t millis, int32_t /*monthLength*/,
                                    UErrorCode& status) const {
    // The other fields already fix the day, so the month length is not needed.
    return getOffset(era, year, month, day, dayOfWeek, millis, status);
}

void ZoneFileTimeZone::getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                                 UErrorCode& status) const {
    if (U_FAILURE(status)) {
        return;
    }
    const std::int64_t seconds = secondsOf(date);
    // A wall time is first resolved to an instant, while a UTC time is used as it stands.
    const std::int64_t at = local ? rules_->spanReadingWallTime(seconds) : seconds;
    const Rules::State state = rules_->stateAt(at);
    // Example: a daylight state with offset 7200 and standard offset 3600, with no leap seconds,
    // gives raw 3,600,000 and daylight 3,600,000.
    rawOffset = static_cast<int32_t>((state.standardOffset - rules_->correctionAt(at)) * 1000);
    dstOffset = static_cast<int32_t>((state.offset - state.standardOffset) * 1000);
}

// It does nothing: the offsets always come from the file's rules.
void ZoneFileTimeZone::setRawOffset(int32_t /*offsetMillis*/) {}

// This is the standard offset of the latest period: the closing rule's when the file has one, else
// that of the last change.
int32_t ZoneFileTimeZone::getRawOffset() const {
    const auto& changes = rules_->changes;
    if (changes.empty()) {
        return static_cast<int32_t>(rules_->beforeFirst.offset * 1000);
    }
    if (rules_->closingRule) {
        return static_cast<int32_t>(rules_->closingRule->standardOffset() * 1000);
    }
    return static_cast<int32_t>(changes.back().state.standardOffset * 1000);
}

// This follows the same choice of period as getRawOffset.
UBool ZoneFileTimeZone::useDaylightTime() const {
    const auto& changes = rules_->changes;
    if (changes.empty()) {
        return rules_->beforeFirst.daylight;
    }
    return rules_->closingRule ? rules_->closingRule->useDaylightTime()
                               : changes.back().state.daylight;
}

UBool ZoneFileTimeZone::inDaylightTime(UDate date, UErrorCode& status) const {
    if (U_FAILURE(status)) {
        return false;
    }
    // The date is a UTC instant, so no wall time is resolved here.
    return rules_->stateAt(secondsOf(date)).daylight;
}
