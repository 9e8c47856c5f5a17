#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>

// Writes one JSON object per line, flushed at once, from any thread; lines never interleave.
class LineWriter {
  public:
    explicit LineWriter(std::ostream& out) : out_(out) {}

    void write(const nlohmann::json& line);

  private:
    std::mutex mutex_;
    std::ostream& out_;
};
