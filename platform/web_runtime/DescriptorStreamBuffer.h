#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

// An output stream buffer over a file descriptor. A descriptor in non-blocking mode is waited on
// until it can be written, as a blocking one would be; any other failed write fails the stream,
// with errno saying why. Large pieces are written from where they are, not copied.
class DescriptorStreamBuffer : public std::streambuf {
  public:
    explicit DescriptorStreamBuffer(int fd);
    ~DescriptorStreamBuffer() override;
    DescriptorStreamBuffer(const DescriptorStreamBuffer&) = delete;
    DescriptorStreamBuffer& operator=(const DescriptorStreamBuffer&) = delete;

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

  private:
    bool writeBuffered();
    bool writeAll(const char* text, std::size_t count);

    const int fd_;
    const std::unique_ptr<char[]> buffer_;
};
