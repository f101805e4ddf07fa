#include "records/mbf.h"

#include <cmath>

namespace ff::records {

MbfBytes EncodeMbf(float value) {
  if (std::isnan(value) || value == 0.0f) return {0, 0, 0, 0};
  const bool negative = std::signbit(value);
  const uint8_t sign = negative ? 0x80 : 0x00;
  // |value| = m × 2^x with m in [0.5, 1), that is (2m) × 2^(x − 1), so the
  // MBF exponent is x − 1 + 129.
  int x = 0;
  const double m = std::frexp(std::fabs(static_cast<double>(value)), &x);
  const int e = x + 128;
  if (e > 255 || std::isinf(value)) return {0xFF, 0xFF, static_cast<uint8_t>(0x7F | sign), 0xFF};
  if (e < 1) return {0, 0, 0, 0};
  // Exact: a float has at most 23 fraction bits, and every float at or above
  // 2^-128 has none below 2^-23 of its leading bit.
  const auto f = static_cast<uint32_t>(std::ldexp(2.0 * m - 1.0, 23));
  return {static_cast<uint8_t>(f & 0xFF), static_cast<uint8_t>((f >> 8) & 0xFF),
          static_cast<uint8_t>(((f >> 16) & 0x7F) | sign), static_cast<uint8_t>(e)};
}

float DecodeMbf(const uint8_t* bytes) {
  const int e = bytes[3];
  if (e == 0) return 0.0f;
  const uint32_t f = bytes[0] | (bytes[1] << 8) | ((bytes[2] & 0x7Fu) << 16);
  const double magnitude = std::ldexp(1.0 + std::ldexp(static_cast<double>(f), -23), e - 129);
  return static_cast<float>((bytes[2] & 0x80) ? -magnitude : magnitude);
}

void PutInt16(uint8_t* bytes, int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  bytes[0] = static_cast<uint8_t>(u & 0xFF);
  bytes[1] = static_cast<uint8_t>(u >> 8);
}

int16_t GetInt16(const uint8_t* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

int16_t RoundToInt16(float value) {
  if (std::isnan(value)) return 0;
  const double v = value;
  const double rounded = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  if (rounded >= 32767.0) return 32767;
  if (rounded <= -32768.0) return -32768;
  return static_cast<int16_t>(rounded);
}

}  // namespace ff::records
