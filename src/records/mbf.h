// The number encodings of the record files: singles in the old Microsoft
// binary format (MBF) and 16-bit little-endian integers. The files must keep
// their exact bytes, so a hall of fame written by any version reads back the
// same; these are pure functions so that the readers and tests share them.
#pragma once

#include <array>
#include <cstdint>

namespace ff::records {

// MBF single, in file order: bytes 0-1 and bits 0-6 of byte 2 are a 23-bit
// fraction below an implied leading 1, bit 7 of byte 2 the sign, byte 3 the
// exponent e; the value is ±(1 + f / 2^23) × 2^(e − 129), and e = 0 is zero.
using MbfBytes = std::array<uint8_t, 4>;

// Every float that MBF can hold is encoded exactly. The format cannot hold
// magnitudes of 2^127 and above (infinity included): those become the largest
// MBF value of the same sign. Magnitudes below 2^-128 become 0, and so does
// NaN, which no file should ever carry into a hall of fame.
MbfBytes EncodeMbf(float value);

// Any four bytes give a finite value: the largest exponent, 255, is still
// below the float range.
float DecodeMbf(const uint8_t* bytes);
inline float DecodeMbf(const MbfBytes& bytes) { return DecodeMbf(bytes.data()); }

// 16-bit two's complement, least significant byte first.
void PutInt16(uint8_t* bytes, int16_t value);
int16_t GetInt16(const uint8_t* bytes);

// A single converted to a 16-bit integer: nearest, halves away from zero,
// held to the 16-bit range (NaN gives 0) so that no value can overflow.
int16_t RoundToInt16(float value);

}  // namespace ff::records
