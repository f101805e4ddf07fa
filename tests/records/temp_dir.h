// Each records test runs in a fresh directory of its own, with the program's
// state as start-up leaves it before the files are read.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "harness.h"
#include "records/data_files.h"
#include "state/colors.h"
#include "state/globals.h"

namespace records_test {

// Assigning empty values wipes whatever an earlier test in the same process left in these shared
// globals.
inline void ResetProgramState() {
  ff::G = {};
  ff::Rec = {};
  ff::Scheme = {};
  // The file name parts are set after the wipe, which would otherwise clear them.
  ff::G.DataFileExt = ".TYP";
  ff::G.OptionsFileStem = "FF-C";
  ff::G.HallFileStem = "FF-H";
  ff::G.ParagraphFileStem = "FF-P";
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names of the files in the current directory.
inline std::set<std::string> DirectoryListing() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

// Codes are ints so that values above 127 need no cast: {0, 0x88} gives two bytes, the zero
// included.
inline std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

// Each test in a fresh current directory of its own (the harness's TempDir).
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  fft::TempDir temp_;
  const std::filesystem::path& dir_ = temp_.path();
};

}  // namespace records_test
