#pragma once

#include <boost/json/value.hpp>
#include <functional>
#include <mutex>
#include <ostream>
#include <string_view>
#include <vector>

// Writes one JSON object per line, flushed at once, from any thread; lines never interleave. A
// line that cannot be written is reported once through `onFailure`, on the writing thread; the
// lines after it are dropped.
class LineWriter {
  public:
    // A part of a line: JSON text as it is, or a string's value, written as a JSON string.
    struct Piece {
        std::string_view text;
        bool isString = false;
    };

    explicit LineWriter(std::ostream& out, std::function<void()> onFailure = {})
        : out_(out), onFailure_(std::move(onFailure)) {}

    void write(const boost::json::value& line);
    // The pieces in order, each written from where it is: an answer carries a whole document.
    // Throws, writing nothing, when a string cannot be converted (memory runs out, say).
    void writePieces(const std::vector<Piece>& line);

  private:
    std::mutex mutex_;
    std::ostream& out_;
    const std::function<void()> onFailure_;
    bool failed_ = false;
};
