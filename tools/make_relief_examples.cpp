// Makes the files the relief work guide finds at its first start: the
// example reliefs under "Beispiele/Relief/" (a dome as an unpacked 16-bit
// relief, a grey 8-bit BMP picture, a flat packed relief) and the start tool
// file "StartWerkz.WZB" (a 3 mm ball, a 1 mm ball, a 60-degree V cutter).
//
//   make_relief_examples OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/relief_header.h"

namespace {

using TBytes = std::vector<uint8_t>;

template <typename T>
void Put(TBytes& out, T v) {
  uint8_t b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  out.insert(out.end(), b, b + sizeof v);
}

bool WriteFile(const std::string& name, const TBytes& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return false;
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && whole;
}

// A spherical cap 8 mm high over a 40 mm circle on a 50 x 50 mm plate,
// 0.5 mm cells, Z unit 0.001 mm.
TBytes Dome() {
  constexpr int kCells = 101;
  constexpr float kStep = 0.5f, kUnit = 0.001f;
  constexpr double kBase = 20.0, kHeight = 8.0;
  const double sphere = (kBase * kBase + kHeight * kHeight) / (2 * kHeight);
  TReliefHeader h{};
  h.kind = 2;
  h.rows = kCells;
  h.cellsPerRow = kCells;
  h.lowestCell = 0;
  h.highestCell = int16_t(std::lround(kHeight / kUnit));
  h.stepX = h.stepY = kStep;
  h.zUnit = kUnit;
  h.highestHeight = float(kHeight);
  const char kName[] = "KUPPEL";
  h.shortName[0] = uint8_t(sizeof kName - 1);
  std::memcpy(h.shortName + 1, kName, sizeof kName - 1);
  TBytes out(reinterpret_cast<const uint8_t*>(&h), reinterpret_cast<const uint8_t*>(&h) + sizeof h);
  const double centre = (kCells - 1) * kStep / 2;
  for (int row = kCells - 1; row >= 0; --row) {
    for (int i = 0; i < kCells; ++i) {
      const double dx = i * kStep - centre, dy = row * kStep - centre;
      const double r2 = dx * dx + dy * dy;
      const double z = r2 < kBase * kBase ? std::sqrt(sphere * sphere - r2) - (sphere - kHeight) : 0.0;
      Put<int16_t>(out, int16_t(std::lround(std::max(0.0, z) / kUnit)));
    }
  }
  return out;
}

// A 64 x 64 grey picture: a soft round hill, dark at the rim, white on top.
TBytes GreyPicture() {
  constexpr int kSide = 64;
  TBytes out;
  const uint32_t pixels = kSide * kSide, offset = 14 + 40 + 1024;
  out.push_back('B');
  out.push_back('M');
  Put<uint32_t>(out, offset + pixels);
  Put<uint32_t>(out, 0);
  Put<uint32_t>(out, offset);
  Put<uint32_t>(out, 40);
  Put<int32_t>(out, kSide);
  Put<int32_t>(out, kSide);
  Put<uint16_t>(out, 1);
  Put<uint16_t>(out, 8);
  Put<uint32_t>(out, 0);
  Put<uint32_t>(out, pixels);
  Put<int32_t>(out, 2835);
  Put<int32_t>(out, 2835);
  Put<uint32_t>(out, 256);
  Put<uint32_t>(out, 0);
  for (int g = 0; g < 256; ++g) {
    for (int c = 0; c < 3; ++c) out.push_back(uint8_t(g));
    out.push_back(0);
  }
  for (int y = 0; y < kSide; ++y) {  // bottom row first; 64 bytes need no padding
    for (int x = 0; x < kSide; ++x) {
      const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
      out.push_back(uint8_t(std::lround(255.0 * std::max(0.0, 1.0 - d * d))));
    }
  }
  return out;
}

// A flat packed relief, 60 x 40 cells of 0.5 mm, every cell at 0: the first
// row raw, the others repeat it.
TBytes FlatPacked() {
  constexpr uint16_t kRows = 40, kCellsPerRow = 60;
  TBytes out;
  out.push_back(1);
  Put<int16_t>(out, 2);
  out.push_back(3);
  Put<uint16_t>(out, kRows);
  out.push_back(4);
  Put<uint16_t>(out, kCellsPerRow);
  out.push_back(6);
  Put<int16_t>(out, 1);
  out.push_back(7);
  Put<float>(out, 0.5f);
  out.push_back(8);
  Put<float>(out, 0.5f);
  out.push_back(9);
  Put<float>(out, 0.01f);
  out.push_back(60);
  out.push_back(10);
  for (int i = 0; i < kCellsPerRow; ++i) Put<int16_t>(out, 0);
  for (int r = 1; r < kRows; ++r) out.push_back(11);
  return out;
}

TToolRecord StartTool(const char* name, float ball, float tip, float angle, float plunge, int16_t station) {
  TToolRecord t{};
  t.version = kToolRecordVersion;
  t.name[0] = uint8_t(std::strlen(name));
  std::memcpy(t.name + 1, name, t.name[0]);
  t.plungeDepth = plunge;
  t.clearanceHeight = 2.0f;
  t.tipRadius = tip;
  t.angle = angle;
  t.ballRadius = ball;
  t.shankRadius = 1.5f;
  t.feedXY = 10.0f;
  t.feedZ = 2.0f;
  t.spindleSpeed = 20000.0f;
  t.changeStation = station;
  t.colorNumber = station;
  return t;
}

TBytes StartToolFile() {
  TBytes out(204, 0);
  const char kNote[] = "Starttabelle des Reliefassistenten";
  out[0] = uint8_t(sizeof kNote - 1);
  std::memcpy(out.data() + 1, kNote, sizeof kNote - 1);
  const TToolRecord tools[] = {
      StartTool("Kugel 3 mm", 1.5f, 0.0f, 0.0f, 1.0f, 1),
      StartTool("Kugel 1 mm", 0.5f, 0.0f, 0.0f, 0.5f, 2),
      StartTool("V-Fraeser 60 Grad", 0.0f, 0.05f, 30.0f, 0.5f, 3),
  };
  for (const TToolRecord& t : tools) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&t);
    out.insert(out.end(), p, p + sizeof t);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_relief_examples OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const std::string examples = folder + "Beispiele/Relief/";
  std::error_code ec;
  std::filesystem::create_directories(examples, ec);
  const struct {
    std::string name;
    TBytes bytes;
  } files[] = {
      {examples + "Kuppel.HRL", Dome()},
      {examples + "Grau.BMP", GreyPicture()},
      {examples + "Flach.HRP", FlatPacked()},
      {folder + "StartWerkz.WZB", StartToolFile()},
  };
  for (const auto& f : files) {
    if (!WriteFile(f.name, f.bytes)) {
      std::fprintf(stderr, "make_relief_examples: cannot write %s\n", f.name.c_str());
      return 1;
    }
  }
  return 0;
}
