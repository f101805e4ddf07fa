// Start-up: the console prepared, the machine's speed measured, the options,
// records and paragraphs loaded, the key table and colour scheme set up.
#pragma once

#include <cstdint>

namespace ff::shell {

void CalibrateSpeed();
// The calibration's arithmetic: ticks is after - before of the BIOS tick
// count, formed exactly (a count reset at midnight makes it negative).
float SpeedFactorForTicks(int64_t ticks);
// The tick count from its four bytes at 0040:006C, least significant first.
uint32_t TicksFromBytes(const uint8_t bytes[4]);
void SetGameDefaults();
// The parts of the data files' names (FF-C.TYP, FF-H0.TYP, FF-P0.TYP).
void NameDataFiles();

}  // namespace ff::shell
