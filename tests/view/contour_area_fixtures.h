// Shapes and the screen of the area tests: closed polygons as contour
// records, a RAM file made from records, and a screen of 2 pixels per mm
// with the test palette and the message file.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "ui/ui_screen.h"
#include "view/contour_area.h"
#include "view/view_screen.h"
#include "view/view_transform.h"

namespace areatest {

using TRecs = std::vector<TVectorRecord>;

inline TVectorRecord Rec(uint8_t type, double x, double y, double z = 0) {
  return TVectorRecord{type, float(x), float(y), float(z)};
}

// A closed polygon as a contour: start, the other corners, back to the start.
inline TRecs Polygon(const std::vector<std::pair<double, double>>& corners) {
  TRecs out{Rec(kRecContourStart, corners[0].first, corners[0].second)};
  for (size_t i = 1; i < corners.size(); ++i) out.push_back(Rec(kRecLinePoint, corners[i].first, corners[i].second));
  out.push_back(Rec(kRecLinePoint, corners[0].first, corners[0].second));
  return out;
}

// Axis-parallel rectangle; counter-clockwise unless cw.
inline TRecs Rect(double x1, double y1, double x2, double y2, bool cw = false) {
  if (cw) return Polygon({{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}});
  return Polygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

// A regular n-gon about (cx, cy); counter-clockwise unless cw.
inline TRecs Circle(double cx, double cy, double r, int n, bool cw = false) {
  std::vector<std::pair<double, double>> c;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n * (cw ? -1 : 1);
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return Polygon(c);
}

inline TRecs Join(std::initializer_list<TRecs> parts) {
  TRecs out;
  for (const TRecs& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct TRam {
  TRamFile file;
  explicit TRam(const TRecs& records) {
    InitRamFile(file);
    int32_t written = 0;
    WriteRamFile(file, records.data(), int32_t(records.size()), written);
  }
  ~TRam() { FreeRamFile(file); }
  TRecs Records() {
    TRecs out(size_t(file.recordCount));
    SeekRamFile(file, 0);
    int32_t read = 0;
    if (!out.empty()) ReadRamFile(file, out.data(), int32_t(out.size()), read);
    return out;
  }
};

// The area the scan measures (sum of the span lengths times the spacing).
struct TScan {
  double area = 0;
  uint8_t errorFlag = 0;
};
inline TScan Scan(const TRecs& records, double spacing, bool markErrors = true) {
  TRam ram(records);
  TScan s;
  double sum = 0;
  ScanFillRamContours(s.errorFlag, ram.file, 5, sum, markErrors, spacing);
  s.area = sum * spacing;
  return s;
}

// The screen: 2 pixels per mm with (0, 0) at the lower left; a script for
// the boxes the scan may show.
class ContourAreaScreen : public uitest::TScreen {
 public:
  explicit ContourAreaScreen(const std::string& script = "") : uitest::TScreen(script) {
    uitest::UseTwoPixelWorldView();
    viewtest::LoadTestPalette();
    HighestLayer = 0;
    CurrentLayer = 0;
    StoreHoldsData = 0;
    Check3DPoints = 0;
    CheckToolRecords = 0;
  }
  void WriteLayer(const TRecs& records) {
    std::ofstream(Dir() / "layer.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
    std::filesystem::rename(Dir() / "layer.bin", Dir() / BareLayerName());
    LayerRecordCounts[0] = int32_t(records.size());
  }
  std::string Transcript() const { return ReadFile("transcript.txt"); }
  static std::string BareLayerName() {
    const std::string name = GetCurrentLayerFileName();
    const size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
  }
};

// The number after "= " and before the unit in the area box (the unit
// without its square sign, which the unit tests' transcript keeps in the DOS
// code page).
inline double AreaInBox(const std::string& transcript, const std::string& unit) {
  const size_t at = transcript.find(" " + unit);
  if (at == std::string::npos) return -1;
  const size_t eq = transcript.rfind("= ", at);
  if (eq == std::string::npos) return -1;
  return std::atof(transcript.substr(eq + 2, at - eq - 2).c_str());
}

}  // namespace areatest
