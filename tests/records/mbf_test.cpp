// The number encodings of the record files, byte for byte.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "records/mbf.h"

using ff::records::DecodeMbf;
using ff::records::EncodeMbf;
using ff::records::GetInt16;
using ff::records::MbfBytes;
using ff::records::PutInt16;
using ff::records::RoundToInt16;

namespace {

// The first three bytes hold the fraction, lowest first, with the sign in the top bit of the
// third; the fourth is the exponent plus 129. So 10 = 1.25 * 2^3 has exponent byte 0x84 (132) and
// fraction 0x200000, a quarter of 2^23.
struct MbfCase {
  float value;
  MbfBytes bytes;  // file order
};

// Values MBF holds exactly: each must encode to its bytes and decode back.
const MbfCase kExact[] = {
    {0.0f, {0x00, 0x00, 0x00, 0x00}},
    {8.0f, {0x00, 0x00, 0x00, 0x84}},
    {10.0f, {0x00, 0x00, 0x20, 0x84}},
    {0.5f, {0x00, 0x00, 0x00, 0x80}},
    {-1.0f, {0x00, 0x00, 0x80, 0x81}},
    {1234567.0f, {0x38, 0xB4, 0x16, 0x95}},             // 0x12D687: fraction 0x2D687 << 3
    {-1234567.0f, {0x38, 0xB4, 0x96, 0x95}},
    {std::ldexp(1.0f, 126), {0x00, 0x00, 0x00, 0xFF}},  // the top exponent
    {std::ldexp(2.0f - std::ldexp(1.0f, -23), 126), {0xFF, 0xFF, 0x7F, 0xFF}},  // the largest
    {std::ldexp(1.5f, -100), {0x00, 0x00, 0x40, 0x1D}},  // tiny
    {std::ldexp(1.0f, -128), {0x00, 0x00, 0x00, 0x01}},  // the smallest, below the normal floats
};

TEST(Mbf, EncodesAndDecodesExactValues) {
  for (const auto& c : kExact) {
    EXPECT_EQ(EncodeMbf(c.value), c.bytes) << c.value;
    // No tolerance is needed: a float holds each of these values in full, even 2^-128, which is
    // subnormal.
    EXPECT_EQ(DecodeMbf(c.bytes), c.value) << c.value;
  }
}

TEST(Mbf, ValuesOutsideTheFormatAreClampedOrFlushed) {
  const MbfBytes largest{0xFF, 0xFF, 0x7F, 0xFF};
  const MbfBytes most_negative{0xFF, 0xFF, 0xFF, 0xFF};
  const MbfBytes zero{0, 0, 0, 0};
  // 2^127 would need exponent byte 256, one more than fits, so the result is the largest magnitude
  // with the sign kept.
  EXPECT_EQ(EncodeMbf(std::ldexp(1.0f, 127)), largest);
  EXPECT_EQ(EncodeMbf(FLT_MAX), largest);
  EXPECT_EQ(EncodeMbf(-FLT_MAX), most_negative);
  EXPECT_EQ(EncodeMbf(std::numeric_limits<float>::infinity()), largest);
  EXPECT_EQ(EncodeMbf(-std::numeric_limits<float>::infinity()), most_negative);
  EXPECT_EQ(EncodeMbf(std::numeric_limits<float>::quiet_NaN()), zero);
  EXPECT_EQ(EncodeMbf(-0.0f), zero);
  // 2^-129 would need exponent byte 0, which already stands for zero.
  EXPECT_EQ(EncodeMbf(std::ldexp(1.0f, -129)), zero);
  EXPECT_EQ(EncodeMbf(std::numeric_limits<float>::denorm_min()), zero);
}

// EXPECT_EQ takes 0.0f and -0.0f as equal, so the sign of the decoded zero is left open, though
// 0xFF sets the sign bit.
TEST(Mbf, ExponentZeroIsZeroWhateverTheFraction) {
  EXPECT_EQ(DecodeMbf(MbfBytes{0xFF, 0xFF, 0xFF, 0x00}), 0.0f);
  EXPECT_EQ(DecodeMbf(MbfBytes{0x12, 0x34, 0x56, 0x00}), 0.0f);
}

// Every bit pattern with an exponent that lands on a normal float comes back
// unchanged, signs and the top exponent included; all others stay finite.
TEST(Mbf, EveryPatternDecodesFiniteAndNormalOnesRoundTrip) {
  const uint8_t fractions[][3] = {{0, 0, 0}, {1, 0, 0}, {0xFF, 0xFF, 0x7F}, {0x55, 0xAA, 0x2A}, {0, 0x80, 0x40}};
  // The counter is an int because a uint8_t could never pass 255 and the loop would not end.
  for (int e = 0; e <= 255; ++e)
    for (const auto& f : fractions)
      for (uint8_t sign : {0x00, 0x80}) {
        const MbfBytes b{f[0], f[1], static_cast<uint8_t>(f[2] | sign), static_cast<uint8_t>(e)};
        const float v = DecodeMbf(b);
        ASSERT_TRUE(std::isfinite(v)) << "exponent " << e;
        // Byte 3 is 2^-126, the smallest normal float. Bytes 1 and 2 give subnormals, which drop
        // the lowest fraction bits, so {1, 0, 0} could not come back; byte 0 keeps no fraction at
        // all.
        if (e >= 3) {
          EXPECT_EQ(EncodeMbf(v), b) << "exponent " << e;
        }
      }
}

TEST(Int16, LittleEndianTwosComplement) {
  const struct {
    int16_t value;
    uint8_t lo, hi;
  } cases[] = {{0, 0x00, 0x00}, {1, 0x01, 0x00}, {258, 0x02, 0x01}, {-1, 0xFF, 0xFF},
               {-32768, 0x00, 0x80}, {32767, 0xFF, 0x7F}};
  for (const auto& c : cases) {
    // The filler differs from every expected byte, so a byte PutInt16 failed to write would show.
    uint8_t b[2] = {0xAA, 0xAA};
    PutInt16(b, c.value);
    EXPECT_EQ(b[0], c.lo) << c.value;
    EXPECT_EQ(b[1], c.hi) << c.value;
    EXPECT_EQ(GetInt16(b), c.value);
  }
}

// Range and NaN have to be settled before the conversion, since casting a float that int16_t
// cannot hold is undefined in C++.
TEST(Int16, RoundsHalvesAwayFromZeroAndHoldsToTheRange) {
  const struct {
    float in;
    int16_t out;
  } cases[] = {{2.5f, 3},        {-2.5f, -3},        {2.4999f, 2},  {-0.4f, 0},
               {17.0f, 17},      {32767.4f, 32767},  {1e9f, 32767}, {-1e9f, -32768},
               {std::numeric_limits<float>::infinity(), 32767},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundToInt16(c.in), c.out) << c.in;
}

}  // namespace
