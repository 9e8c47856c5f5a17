/*
 * Buffers output in a 64 KiB block and writes it to the descriptor when the block fills, on sync
 * and on destruction. A piece too large for the room left is written after the buffered bytes,
 * straight from the caller's memory.
 */
#include "platform/web_runtime/DescriptorStreamBuffer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t bufferSize = std::size_t{64} << 10;

}  // namespace

DescriptorStreamBuffer::DescriptorStreamBuffer(int fd)
    : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)) {
    setp(buffer_.get(), buffer_.get() + bufferSize);
}

// A failed final write cannot be reported from a destructor, so its result is dropped.
DescriptorStreamBuffer::~DescriptorStreamBuffer() { writeBuffered(); }

DescriptorStreamBuffer::int_type DescriptorStreamBuffer::overflow(int_type c) {
    if (!writeBuffered()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorStreamBuffer::xsputn(const char* text, std::streamsize count) {
    const auto size = static_cast<std::size_t>(count);
    // Example: with 100 bytes free, a 60-byte piece is copied in. A 200-byte piece first flushes
    // the buffer and is then written directly, which keeps the bytes in order.
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), text, size);
        pbump(static_cast<int>(size));
        return count;
    }
    if (!writeBuffered() || !writeAll(text, size)) {
        return 0;
    }
    return count;
}

int DescriptorStreamBuffer::sync() { return writeBuffered() ? 0 : -1; }

bool DescriptorStreamBuffer::writeBuffered() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    // The put area is reset before writing, so after a failed write the buffered bytes are not
    // kept.
    setp(buffer_.get(), buffer_.get() + bufferSize);
    return writeAll(buffer_.get(), size);
}

bool DescriptorStreamBuffer::writeAll(const char* text, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd_, text, count);
        if (written >= 0) {
            text += written;
            count -= static_cast<std::size_t>(written);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd writable{fd_, POLLOUT, 0};
            // Waiting on POLLOUT with no timeout turns a full non-blocking descriptor into a
            // blocking write; an interrupted poll just retries the write.
            if (::poll(&writable, 1, -1) < 0 && errno != EINTR) {
                return false;
            }
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}
