#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/foundation/ZoneFileTimeZone.h"

// Any file's bytes must give a zone or nothing, and the zone an offset for any instant, wall
// time or not, without an end to the search for one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto zone = ZoneFileTimeZone::fromBytes(
        std::string_view(reinterpret_cast<const char*>(data), size), std::nullopt);
    if (!zone) {
        return 0;
    }
    for (const double millis : {-1e18, -2208988800000.0, 0.0, 1719792000000.0, 1e18}) {
        for (const UBool local : {false, true}) {
            UErrorCode status = U_ZERO_ERROR;
            int32_t rawOffset = 0, dstOffset = 0;
            zone->getOffset(millis, local, rawOffset, dstOffset, status);
        }
        UErrorCode status = U_ZERO_ERROR;
        zone->inDaylightTime(millis, status);
    }
    return 0;
}
