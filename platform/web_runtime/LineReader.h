#pragma once

#include <functional>
#include <istream>
#include <string>
#include <thread>

// Reads lines on a thread of its own and hands each to the main queue, in order, followed by
// one end-of-input notice. Destruction waits for the end of input.
class LineReader {
  public:
    LineReader(std::istream& in, std::function<void(std::string)> onLine,
               std::function<void()> onEnd);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

  private:
    std::thread thread_;
};
