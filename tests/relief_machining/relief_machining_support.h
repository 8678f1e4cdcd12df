// Shared set-up of the relief module tests: a headless screen with the
// program's message and menu files, default settings, the data-file slots;
// path layer files with tool headers; the transcript of the message boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/relief_header.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "paths/tool_table.h"
#include "relief/core/relief_files.h"
#include "relief/machining/layer_milling_block.h"
#include "relief/machining/relief_layer_milling.h"
#include "frame/projection_params.h"
#include "tests/ui/ui_screen.h"
#include "support/kept_globals.h"
#include "support/record_bytes.h"

namespace reliefmachiningtest {

namespace fs = std::filesystem;

inline std::string RecordBytes(const std::vector<TVectorRecord>& records) {
  return torvtest::RecordFileBytes(records);
}

// A path layer file: the 12 records of a tool header for the layer, the
// records, and a closing type-9 record when withEnd.
inline std::vector<TVectorRecord> PathBlock(int layer, const std::vector<TVectorRecord>& records, bool withEnd) {
  TToolRecord tool;
  SetToolRecordDefaults(tool, int16_t(layer + 1));
  TToolPathHeader header;
  BuildToolHeaderBlock(layer, tool, header, 40.0f);
  std::vector<TVectorRecord> out(header.records, header.records + 12);
  out.insert(out.end(), records.begin(), records.end());
  if (withEnd) out.push_back(TVectorRecord{kRecPathEnd, 0, 0, 0});
  return out;
}

// A ball cutter of radius ball, its shank alike, plunging 5 mm.
inline TToolRecord BallCutter(float ball) {
  TToolRecord t;
  SetToolRecordDefaults(t, 1);
  t.ballRadius = ball;
  t.shankRadius = ball;
  t.plungeDepth = 5;
  return t;
}

// The clearing run of a layer-milling slot of the letter, direction and
// layers (50 % step, hatch angle 30, corner radius 2) with BallCutter(ball)
// under the milling settings.
inline TClearingRun BallClearingRun(char letter, char direction, float ball, int layers) {
  TMillingSettings m;
  ReadMillingSettings(m);
  TLayerMillingSlot slot{};
  slot.letter = letter;
  slot.direction = direction;
  slot.stepPercent = 50;
  slot.layers = int16_t(layers);
  slot.hatchAngle = 30;
  slot.cornerRadius = 2;
  return MakeClearingRun(slot, BallCutter(ball), m);
}

class ReliefScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = std::make_unique<uitest::TScreen>();
    std::error_code ec;
    fs::copy_file(fs::path(TORV_BINARY_DIR) / kMenuTextFileName, screen_->Dir() / kMenuTextFileName, ec);
    OpenMenuTextFile();
    InitDataFileSlots();
    keptParams_ = ParamImage;
    params_ = std::make_unique<TParameterImage>();
    ParamImage = params_.get();
    FillParamDefaults();
    HighestLayer = 3;
    CurrentLayer = 0;
    ErrorCode = 0;
  }
  void TearDown() override {
    CloseOpenDataFileSlots();
    CloseMenuTextFile();
    ParamImage = keptParams_;
    ErrorCode = 0;
    screen_.reset();
  }
  void Answer(const std::string& script) { uitest::Script(*screen_, script); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(screen_->Dir() / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  void WritePathLayer(int n, const std::vector<TVectorRecord>& records) const {
    Put("PLayer" + std::to_string(n) + ".TMP", RecordBytes(records));
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  // Message boxes whose text holds the text.
  size_t Boxes(const std::string& text) const {
    const std::string t = Transcript();
    size_t n = 0;
    for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    return n;
  }
  static void SetOutputMode(uint8_t mode) {
    TProjectionParams p;
    GetProjectionParams(p);
    p.ReliefOutputMode = mode;
    PutProjectionParams(p);
  }
  // A small 16-bit relief whose cells start at seed.
  static std::string ReliefBytes(int16_t seed) {
    TReliefHeader h;
    BuildReliefHeader(h, 2, 2, seed, int16_t(seed + 3), 0.5f, 0.5f, 0.01f, 0, 0, 0, "T");
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (int16_t i = 0; i < 4; ++i) {
      const int16_t cell = int16_t(seed + i);
      bytes.append(reinterpret_cast<const char*>(&cell), 2);
    }
    return bytes;
  }

  std::unique_ptr<uitest::TScreen> screen_;
  TParameterImage* keptParams_ = nullptr;
  std::unique_ptr<TParameterImage> params_;
};

// The relief imports' tests: the relief Z-zero flag, the layout and the
// view kept (the imports set them as the program keeps them; the next tests
// start from theirs), the
// current relief's header and cells, and a small relief of its own as the
// relief before the import (old_).
class ReliefImportTest : public ReliefScreenTest {
 protected:
  void SetUp() override {
    ReliefScreenTest::SetUp();
    kept_.Keep(ReliefZeroFlag);
    kept_.Keep(LayoutArea);
    kept_.Keep(CurrentViewExtent);
  }
  TReliefHeader Header() const {
    TReliefHeader h{};
    const std::string b = screen_->ReadFile(CurrentReliefName);
    if (b.size() >= sizeof h) std::memcpy(&h, b.data(), sizeof h);
    return h;
  }
  // Cell (row from the top, column) of the current relief.
  int16_t Cell(int row, int col) const {
    const TReliefHeader h = Header();
    const std::string b = screen_->ReadFile(CurrentReliefName);
    int16_t v = 0;
    std::memcpy(&v, b.data() + sizeof h + (size_t(row) * h.cellsPerRow + size_t(col)) * 2, 2);
    return v;
  }
  void PutOldRelief() {
    TReliefHeader h;
    BuildReliefHeader(h, 4, 4, 0, 9, 1, 1, 0.01f, 0, 0, 0, "ALT");
    std::string b(reinterpret_cast<const char*>(&h), sizeof h);
    b.append(32, '\x05');
    Put(CurrentReliefName, b);
    old_ = b;
  }
  torvtest::TKeptGlobals kept_;
  std::string old_;
};

}  // namespace reliefmachiningtest
