#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/timezone.h>

// A zone read from the bytes of a zone file, as the C library reads and evaluates it: the
// version-1 data when the file has only those, else the 64-bit data; each change's offset and
// daylight flag; before the first change, the first type that is no daylight saving time; from
// the last change on, the closing rule when the file has one; leap seconds taken off the offset,
// so that a zone with them counts seconds as the C library does. Copies share the file's data.
class ZoneFileTimeZone : public icu::TimeZone {
  public:
    // Nothing for bytes that are no sound zone file: counts that do not fit its length, a
    // missing part, an index or flag out of range, or changes or leap seconds out of order. The
    // identifier is the closing rule's text when none is given, else "Etc/Unknown".
    static std::unique_ptr<ZoneFileTimeZone> fromBytes(
        std::string_view bytes, const std::optional<std::string>& identifier);

    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, UErrorCode& status) const override;
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, int32_t monthLength, UErrorCode& status) const override;
    // A wall time that comes twice gives the later instant; one that falls into a gap is read
    // with the offset before the gap, which is again the later instant.
    void getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                   UErrorCode& status) const override;
    // The rules are the file's: a new raw offset is not taken.
    void setRawOffset(int32_t offsetMillis) override;
    int32_t getRawOffset() const override;
    UBool useDaylightTime() const override;
    UBool inDaylightTime(UDate date, UErrorCode& status) const override;
    ZoneFileTimeZone* clone() const override { return new ZoneFileTimeZone(*this); }

    static UClassID getStaticClassID();
    UClassID getDynamicClassID() const override;

    struct Rules;

  private:
    ZoneFileTimeZone(const std::string& identifier, std::shared_ptr<const Rules> rules)
        : icu::TimeZone(icu::UnicodeString::fromUTF8(identifier)), rules_(std::move(rules)) {}

    std::shared_ptr<const Rules> rules_;
};
