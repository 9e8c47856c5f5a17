#include "platform/web_runtime/LineWriter.h"

void LineWriter::write(const nlohmann::json& line) {
    // Replacing invalid UTF-8 keeps a plugin's odd text from ending the program.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    out_ << text << '\n' << std::flush;
}
