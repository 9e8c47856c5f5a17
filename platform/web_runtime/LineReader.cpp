#include "platform/web_runtime/LineReader.h"

#include <utility>

#include "platform/dispatch/DispatchQueue.h"

LineReader::LineReader(std::istream& in, std::function<void(std::string)> onLine,
                       std::function<void()> onEnd)
    : thread_([&in, onLine = std::move(onLine), onEnd = std::move(onEnd)] {
          std::string line;
          while (std::getline(in, line)) {
              DispatchQueue::main().async([onLine, line] { onLine(line); });
          }
          DispatchQueue::main().async(onEnd);
      }) {}

LineReader::~LineReader() { thread_.join(); }
