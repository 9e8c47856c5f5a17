#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/web_runtime/ScriptHost.h"
#include "platform/web_runtime/SurrogateEscapes.h"
#include "runtime_interface/WebHostController.h"

namespace {

// The call's ID as the host echoes it, when the line is a call whose ID it can echo.
std::optional<std::string> callIdOf(std::string line) {
    replaceLoneSurrogateEscapes(line);
    boost::json::error_code error;
    const auto parsed = boost::json::parse(line, error);
    const auto* fields = error ? nullptr : parsed.if_object();
    const auto* id = fields ? fields->if_contains("call") : nullptr;
    if (id == nullptr || !(id->is_string() || id->is_int64() || id->is_uint64())) {
        return std::nullopt;
    }
    return boost::json::serialize(*id);
}

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

// Input lines, calls to the shipped plugins among them, fed to a host of their own, with the
// end of input after the last. Every line written must be one JSON object, and every call line
// with an ID must get exactly one line under that ID.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UIPasteboard::generalPasteboard()->setContents({});
    std::ostringstream out;
    const auto bridge = std::make_shared<WebBridge>();
    bridge->setViewController(std::make_shared<WebHostController>());
    std::map<std::string, int> calls;
    {
        ScriptHost host(bridge, {"KalenderTerminPlugin", "BelegZwischenablagePlugin"},
                        std::make_shared<LineWriter>(out));
        std::string_view input(reinterpret_cast<const char*>(data), size);
        for (bool more = true; more;) {
            const auto end = input.find('\n');
            more = end != std::string_view::npos;
            const std::string line(input.substr(0, end));
            input.remove_prefix(more ? end + 1 : input.size());
            if (const auto id = callIdOf(line)) {
                ++calls[*id];
            }
            host.handleLine(LineBuffer(line));
            DispatchQueue::main().runUntilIdle();
        }
        bool finished = false;
        host.endOfInput([&] { finished = true; });
        while (!finished) {
            host.waitForDeliveredCalls();
            DispatchQueue::main().runUntilIdle();
        }
    }
    std::map<std::string, int> answers;
    std::istringstream written(out.str());
    for (std::string line; std::getline(written, line);) {
        boost::json::error_code error;
        const auto parsed = boost::json::parse(line, error);
        require(!error && parsed.is_object());
        if (const auto* id = parsed.get_object().if_contains("call")) {
            ++answers[boost::json::serialize(*id)];
        }
    }
    require(answers == calls);
    return 0;
}
