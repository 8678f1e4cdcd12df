// A fresh work folder with the default parameter image, the built message
// file and helpers to write and read vector files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/offset_results.h"
#include "paths/path_block_list.h"
#include "support/arc_sampler_settings.h"
#include "support/work_folder.h"
#include "support/host_files.h"
#include "support/record_bytes.h"

namespace pathstest {

using torvtest::ReadHostFile;

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

inline TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// The closed rectangle from (x0, y0) to (x1, y1), counter-clockwise when x0 < x1 and y0 < y1.
inline std::vector<TVectorRecord> Rect(float x0, float y0, float x1, float y1) {
  return {Rec(11, x0, y0), Rec(10, x1, y0), Rec(10, x1, y1), Rec(10, x0, y1), Rec(10, x0, y0)};
}

// The circle about (cx, cy) as a closed 36-gon, counter-clockwise from its
// rightmost point; the last point is exactly the first.
inline std::vector<TVectorRecord> Circle36(float cx, float cy, float r) {
  std::vector<TVectorRecord> c;
  for (int i = 0; i <= 36; ++i) {
    const double a = 2 * M_PI * i / 36;
    c.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
  }
  c.back().x = c.front().x, c.back().y = c.front().y;
  return c;
}

// Arcs sampled as after a default start of the program (a test that
// starts from zeroed globals samples an arc as one chord); given back at
// the end of the scope.
class TProgramArcSampling : public TArcSamplerSettings {
 public:
  TProgramArcSampling() : TArcSamplerSettings(20, kStartArcPointsPerRadian, 80.0f) {}
};

// The rectangle (x0, y0)-(x1, y1) whose left side is an arc (type 13) from
// (x0, y1) down to (x0, y0) bulging into it by depth: the arc's circle is
// about (cx, y middle) with radius r, both given back.
inline std::vector<TVectorRecord> RectWithInwardArc(float x0, float y0, float x1, float y1, float depth, double& cx,
                                                    double& r) {
  const double h = (double(y1) - y0) / 2;
  // x0 + depth = cx + r with r^2 = (x0 - cx)^2 + h^2.
  const double c = ((double(x0) + depth) * (double(x0) + depth) - double(x0) * x0 - h * h) / (2 * depth);
  cx = c;
  r = double(x0) + depth - c;
  const float start = float(std::atan2(h, double(x0) - c));
  return {Rec(11, x0, y0), Rec(10, x1, y0), Rec(10, x1, y1), Rec(10, x0, y1), Rec(kRecArc, float(r), start, -2 * start)};
}

// The parts one after the other.
inline std::vector<TVectorRecord> Join(std::initializer_list<std::vector<TVectorRecord>> parts) {
  std::vector<TVectorRecord> out;
  for (const std::vector<TVectorRecord>& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<torvtest::TWorkFolder>();
    ASSERT_TRUE(work_->Entered());
    setenv("TORV_HOME", TORV_BINARY_DIR, 1);
    OpenMessageFile();
    InitDataFileSlots();
    ParamImage = new TParameterImage;
    FillParamDefaults();
    HighestLayer = 3;
    CurrentLayer = 0;
    ErrorCode = 0;
    // No engine result of an earlier test waits to be written into this folder.
    OffsetWorkCopy.unwritten = false;
  }
  void TearDown() override {
    CloseOpenDataFileSlots();
    ClearRamFileSlots();
    CloseMessageFile();
    delete ParamImage;
    ParamImage = nullptr;
    unsetenv("TORV_HOME");
    ErrorCode = 0;
    work_.reset();
  }
  std::string Folder() const { return work_->Path(); }
  std::string Journal() const { return ReadHostFile(Folder() + "/MENUREC.TXT"); }
  std::vector<std::string> TranscriptLines() const { return Lines(ReadHostFile(Folder() + "/transcript.txt")); }
  void WriteVectors(const std::string& name, const std::vector<TVectorRecord>& records) const {
    std::ofstream out(Folder() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }
  std::vector<TVectorRecord> ReadVectors(const std::string& name) const {
    const std::string bytes = ReadHostFile(Folder() + "/" + name);
    return torvtest::RecordsOfFileBytes(bytes);
  }
  // The current layer's file, reached by the program's own name.
  static std::vector<TVectorRecord> ReadLayer() {
    std::vector<TVectorRecord> records;
    ReadVectorRecords(GetCurrentLayerFileName(), -1, records);
    return records;
  }
  static void WriteLayer(const std::vector<TVectorRecord>& records) {
    WriteVectorRecords(GetCurrentLayerFileName(), records.data(), records.size(), false);
  }

  std::unique_ptr<torvtest::TWorkFolder> work_;
};

// XY length cut at depth z: between consecutive 3D points both at z.
inline double LengthAt(const std::vector<TVectorRecord>& path, float z) {
  double sum = 0;
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i].type == kRec3DPoint && path[i].z == z && path[i - 1].type == kRec3DPoint && path[i - 1].z == z)
      sum += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
  return sum;
}

// The text up to its first character outside ASCII: the transcript holds
// texts in the code page they reach the system in.
inline std::string AsciiPart(const std::string& text) {
  size_t n = 0;
  while (n < text.size() && static_cast<unsigned char>(text[n]) < 0x80) ++n;
  return text.substr(0, n);
}

// The 3 mm tool of the pass tests (tip radius 1.5) at station 1, with its
// plunge depth.
inline TToolRecord PassTool(float plungeDepth) {
  TToolRecord t;
  SetToolRecordDefaults(t, 2);
  t.tipRadius = 1.5f;
  t.plungeDepth = plungeDepth;
  t.changeStation = 1;
  return t;
}

// A path block of the tool with a marker contour at x = tag, so that the
// order of blocks can be read back; the tags of a file's blocks in order.
inline std::vector<TVectorRecord> TaggedBlock(const TToolRecord& tool, float tag) {
  TToolPathHeader header{};
  BuildToolHeaderBlock(0, tool, header, 50.0f);
  std::vector<TVectorRecord> r(header.records, header.records + 12);
  r.push_back(Rec(kRecContourStart, tag, 0));
  r.push_back(Rec(kRecLinePoint, tag, 5));
  r.push_back(Rec(kRecPathEnd, 0, 0));
  SetRecordZInt(r[0], int32_t(r.size()));
  return r;
}
inline std::vector<float> BlockTags(const std::vector<TVectorRecord>& file) {
  std::vector<float> tags;
  for (const TPathBlockSpan& s : FindPathBlocks(file)) tags.push_back(float(file[size_t(s.first) + 12].x));
  return tags;
}

// The message boxes of a transcript that hold the text (its ASCII part).
inline int Boxes(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind("msgbox|", 0) == 0 && l.find(AsciiPart(text)) != std::string::npos;
  return n;
}

}  // namespace pathstest
