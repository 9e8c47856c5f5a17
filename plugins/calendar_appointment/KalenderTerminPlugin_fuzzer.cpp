#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "plugins/calendar_appointment/KalenderTerminPlugin.h"

// Any bytes, invalid UTF-8 included, must give a date or nothing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto plugin = std::make_shared<KalenderTerminPlugin>();
    plugin->datumAusIsoTag(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
