#pragma once
// Little-endian fields of a byte buffer at any offset, each read checked against the end of
// the buffer. A read that does not fit throws ByteReader::OutOfBounds.
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

namespace airports::detail {

class ByteReader {
public:
    struct OutOfBounds : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    explicit ByteReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    std::uint64_t size() const { return bytes_.size(); }
    // True when count bytes from offset lie inside the buffer (no overflow for any input).
    bool fits(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    std::uint16_t u16(std::uint64_t offset) const {
        unsigned char b[2];
        copy(offset, b, sizeof b);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::uint32_t u32(std::uint64_t offset) const {
        unsigned char b[4];
        copy(offset, b, sizeof b);
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    std::int32_t i32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    float f32(std::uint64_t offset) const {
        const std::uint32_t bits = u32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    void copy(std::uint64_t offset, unsigned char* out, std::uint64_t count) const {
        if (!fits(offset, count)) throw OutOfBounds("read past the end");
        std::memcpy(out, bytes_.data() + offset, count);
    }

    std::span<const unsigned char> bytes_;
};

}  // namespace airports::detail
