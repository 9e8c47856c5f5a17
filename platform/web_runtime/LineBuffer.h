#pragma once

#include <cstddef>
#include <string_view>

// The bytes of one input line, owned. It grows in place where it can: realloc moves a large
// block by remapping its pages rather than copying them, so a line as long as a document is
// written into memory once.
class LineBuffer {
  public:
    LineBuffer() = default;
    // A copy of `text`. Throws std::bad_alloc when there is no memory for it.
    explicit LineBuffer(std::string_view text);
    // Copyable, as a block for a queue must be; lines are only moved on.
    LineBuffer(const LineBuffer& other) : LineBuffer(other.view()) {}
    LineBuffer& operator=(const LineBuffer& other) { return *this = LineBuffer(other); }
    LineBuffer(LineBuffer&& other) noexcept;
    LineBuffer& operator=(LineBuffer&& other) noexcept;
    ~LineBuffer();

    std::string_view view() const { return {bytes_, size_}; }
    char* data() { return bytes_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Throws std::bad_alloc when there is no memory for it; the line is then as it was.
    void append(std::string_view piece);
    // Where at least `length` more bytes can be written past the line's end, for a read to fill
    // in place; `extend` then takes what was written into the line. Throws as `append` does.
    char* room(std::size_t length);
    void extend(std::size_t written) { size_ += written; }
    // Gives back what growing reserved beyond the line's end, where it can.
    void shrinkToFit();

  private:
    void grow(std::size_t capacity);

    char* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
