// Byte swapping of fixed-width integers for the big-endian file formats.
#pragma once

#include <stdint.h>
#include <type_traits>

// Reverses the bytes of an integer through its unsigned twin, chosen by size at compile time: a
// two-byte 0x1234 becomes 0x3412, and a one-byte value comes back unchanged.
template<typename T> inline T QVByteSwap(T value)
{
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    if constexpr (sizeof(T) == 1)
        return value;
    else if constexpr (sizeof(T) == 2)
        return static_cast<T>(__builtin_bswap16(bits));
    else if constexpr (sizeof(T) == 4)
        return static_cast<T>(__builtin_bswap32(bits));
    else
        return static_cast<T>(__builtin_bswap64(bits));
}
