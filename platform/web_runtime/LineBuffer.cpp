/*
 * Keeps a line in one malloc'd block grown with realloc. Size and capacity are tracked separately,
 * so a read can fill reserved room before extend makes it part of the line.
 */
#include "platform/web_runtime/LineBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

LineBuffer::LineBuffer(std::string_view text) { append(text); }

LineBuffer::LineBuffer(LineBuffer&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

LineBuffer& LineBuffer::operator=(LineBuffer&& other) noexcept {
    // Without this check, self-assignment would free the very block it then takes back.
    if (this != &other) {
        std::free(bytes_);
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

LineBuffer::~LineBuffer() { std::free(bytes_); }

void LineBuffer::append(std::string_view piece) {
    // Skipping empty pieces keeps memcpy from being handed the null block of a line that never
    // grew.
    if (!piece.empty()) {
        std::memcpy(room(piece.size()), piece.data(), piece.size());
        extend(piece.size());
    }
}

char* LineBuffer::room(std::size_t length) {
    if (length > capacity_ - size_) {
        if (length > SIZE_MAX - size_) {
            throw std::bad_alloc();
        }
        const std::size_t needed = size_ + length;
        // Doubling keeps a long line's growth linear where blocks cannot be remapped.
        const std::size_t doubled = capacity_ <= SIZE_MAX / 2 ? 2 * capacity_ : needed;
        grow(std::max(needed, doubled));
    }
    return bytes_ + size_;
}

void LineBuffer::shrinkToFit() {
    if (size_ == capacity_) {
        return;
    }
    // An empty line frees its block instead of calling realloc with size zero, whose result varies
    // by implementation.
    if (size_ == 0) {
        std::free(std::exchange(bytes_, nullptr));
        capacity_ = 0;
        return;
    }
    // Where even this fails, the line keeps its room.
    if (auto* shrunk = static_cast<char*>(std::realloc(bytes_, size_))) {
        bytes_ = shrunk;
        capacity_ = size_;
    }
}

void LineBuffer::grow(std::size_t capacity) {
    auto* grown = static_cast<char*>(std::realloc(bytes_, capacity));
    // On failure realloc leaves the old block intact, so the line keeps its bytes and capacity.
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    bytes_ = grown;
    capacity_ = capacity;
}
