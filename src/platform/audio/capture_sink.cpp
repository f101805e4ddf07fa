/*
 * Turns queue entries into samples held in memory and writes 16-bit mono samples as a WAV file.
 * Start only queues an entry at its place on the stream; samples appear when Render or RenderAll
 * pulls them, appended to `samples`. Time zero is the first entry's start.
 */
#include "platform/audio/capture_sink.h"

#include <cstdio>

namespace ff::platform {

CaptureAudioSink::CaptureAudioSink(int sampleRate) : stream_(sampleRate, 0) {}

int64_t CaptureAudioSink::SampleAt(Micros t) const {
  return origin_ ? MicrosToSamples(t - *origin_, SampleRate()) : 0;
}

void CaptureAudioSink::Start(const SoundEntry& entry, Micros start) {
  if (!origin_) origin_ = start;
  stream_.Start(entry, start, SampleAt(start));
}

void CaptureAudioSink::Stop() { stream_.Stop(); }

void CaptureAudioSink::Render(size_t count) {
  const size_t old = samples.size();
  samples.resize(old + count);
  stream_.Render(samples.data() + old, count);
}

void CaptureAudioSink::RenderAll() {
  const SquareWaveRenderer& r = stream_.Renderer();
  // Without this test, a position already past the last end would give a negative difference,
  // which the cast turns into a huge count.
  if (r.LastEnd() > r.Position()) Render(static_cast<size_t>(r.LastEnd() - r.Position()));
}

namespace {

// Low byte first, as RIFF requires, on any host: 0x1234 goes out as 34 12.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

bool WriteWav(const std::string& path, const int16_t* samples, size_t count, int sampleRate) {
  // Keeps 36 + dataBytes, the RIFF size field, within 32 bits.
  if (count > (0xFFFFFFFFu - 36) / 2) return false;
  const uint32_t dataBytes = static_cast<uint32_t>(count * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(sampleRate));
  Put32(out, static_cast<uint32_t>(sampleRate) * 2);
  Put16(out, 2);   // bytes per frame
  Put16(out, 16);  // bits per sample
  out += "data";
  Put32(out, dataBytes);
  for (size_t i = 0; i < count; ++i) Put16(out, static_cast<uint16_t>(samples[i]));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first so that the file is closed even after a short write; its own failure counts
  // too, since buffered data may be written only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace ff::platform
