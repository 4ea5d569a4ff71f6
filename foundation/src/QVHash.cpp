// The foundation's hash functions. Their constants are fixed so that equal
// values of different representations (an integer and a double, native and
// UTF-16 text) hash equally.

#include "QVMemory.h"

#include <cmath>
#include <cstdlib>

namespace {

// An odd multiplier makes multiplication modulo 2^32 reversible, so two different 32-bit inputs
// never give the same product.
constexpr uint32_t kGoldenMultiplier = 2654435761u; // 0x9E3779B1
constexpr uint32_t kFnvOffset = 2166136261u;        // 0x811C9DC5
constexpr uint32_t kFnvPrime = 16777619u;
constexpr uint32_t kFnvPrimeSquared = 0x26027A69u; // kFnvPrime * kFnvPrime mod 2^32

static_assert(kFnvPrime * kFnvPrime == kFnvPrimeSquared);

// Each step leaves the top four bits clear, because they are folded into bits 4 to 7 first. For
// example, hash 0x01234567 with byte 0x41 becomes 0x123456B1, then 0x023456A1.
uint32_t ElfStep(uint32_t hash, uint8_t byte)
{
    hash = (hash << 4) + byte;
    uint32_t high = hash & 0xF0000000u;
    if (high != 0)
        hash ^= high >> 24;
    return hash & ~high;
}

} // namespace

uint32_t QVHashBool(bool flag)
{
    return flag ? 1 : 0;
}

uint32_t QVHashInteger(int32_t value)
{
    // Negating in unsigned arithmetic keeps INT32_MIN defined: its magnitude is 2^31. Values that
    // differ only in sign, such as 5 and -5, share a hash.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    return magnitude * kGoldenMultiplier;
}

uint32_t QVHashSize(int32_t value)
{
    return QVHashInteger(value);
}

uint32_t QVHashUInteger(uint32_t value)
{
    return value * kGoldenMultiplier;
}

uint32_t QVHashUSize(uint32_t value)
{
    return QVHashUInteger(value);
}

uint32_t QVHashInt64(int64_t value)
{
    uint64_t magnitude = value < 0 ? 0ull - uint64_t(value) : uint64_t(value);
    return QVHashUInt64(magnitude);
}

uint32_t QVHashUInt64(uint64_t value)
{
    // Below 2^32 the upper half is zero, so the result matches QVHashUInteger. 2^32 itself folds
    // to 0 + 1 and hashes like 1.
    return (uint32_t(value) + uint32_t(value >> 32)) * kGoldenMultiplier;
}

uint32_t QVHashDouble(double value)
{
    double magnitude = std::fabs(value);
    if (std::isnan(magnitude))
        return 0;
    double rounded = std::floor(magnitude + 0.5);
    // For 3.0 the fraction term is 0 and this is 3, which gives the hash of the integer 3. 2.5
    // also rounds to 3, but adds a fraction term for the 0.5.
    uint32_t whole = uint32_t(std::fmod(rounded, 4294967295.0));
    // The fraction term lies in (-0.5, 0.5] times 2^32 - 1, which always fits
    // a 64-bit integer; it is taken modulo 2^32 from there.
    uint32_t fraction = uint32_t(int64_t((rounded - magnitude) * 4294967295.0));
    return fraction + whole * kGoldenMultiplier;
}

uint32_t QVHashPointer(const void* pointer)
{
    return QVHashUInt64(uint64_t(reinterpret_cast<uintptr_t>(pointer)));
}

uint32_t QVHashBytes(const void* bytes, size_t count)
{
    return QVHashBytesStream(0, bytes, count);
}

uint32_t QVHashBytesStream(uint32_t previous, const void* bytes, size_t count)
{
    const uint8_t* cursor = static_cast<const uint8_t*>(bytes);
    // Starting from the earlier result lets data be hashed in pieces: hashing "ab" and continuing
    // with "c" equals hashing "abc" at once.
    uint32_t hash = previous;
    for (size_t i = 0; i < count; ++i)
        hash = ElfStep(hash, cursor[i]);
    return hash;
}

uint32_t QVHashNativeChars(const QVNativeChar* chars, size_t count)
{
    uint32_t hash = kFnvOffset;
    // One step here equals the two steps QVHashChars takes for a unit whose high byte is zero,
    // since xor with 0 changes nothing and two multiplications by the prime equal one by its
    // square.
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ uint8_t(chars[i])) * kFnvPrimeSquared;
    return hash;
}

uint32_t QVHashChars(const QVChar* chars, size_t count)
{
    uint32_t hash = kFnvOffset;
    for (size_t i = 0; i < count; ++i) {
        uint32_t unit = chars[i];
        hash = (hash ^ (unit & 0xFF)) * kFnvPrime;
        hash = (hash ^ (unit >> 8)) * kFnvPrime;
    }
    return hash;
}
