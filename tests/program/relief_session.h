// What the relief module run tests share (1024 x 768 screen): screenshots,
// the side menu lines, the way into the module, the contour cylinder built
// through the menus, the parameter file of a program folder read and
// patched before a run, and the screenshots kept for a look with
// TORV_TRIAL_SHOTS=folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "frame/defaults.h"
#include "frame/param_file.h"
#include "model/relief_header.h"
#include "paths/tool_table.h"
#include "relief/machining/layer_milling_block.h"
#include "support/contour_checker.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace reliefrun {

using torvtest::Click;
using torvtest::Pause;
using torvtest::PutLayoutArea;
using torvtest::PutParamBytes;
using torvtest::ReadParamBytes;
using torvtest::TempFolder;
using torvtest::script::Key;
using torvtest::script::Shot;
using torvtest::script::Typed;
namespace fs = std::filesystem;

// Line i (from 0) of the side menu.
inline std::string SideItem(int i) { return Click(920, 76 + 17 * i) + Pause(300); }
// "Module" -> "Relief".
inline const std::string kModuleRelief = Click(415, 8) + Click(436, 34) + Pause(300);
inline const std::string kLayerZero = Click(10, 61);
// Everything drawn selected and the relief module entered.
inline const std::string kSelectedIntoReliefModule = "key ctrl+a\n" + Pause(300) + kModuleRelief;

// Layer 0 with "Zeichnen" as the side menu, and its lines: a line and a
// rectangle from the first typed point to the second, a circle by its
// centre and radius.
inline const std::string kDrawOnLayerZero = kLayerZero + Click(115, 8) + Key("Esc");
constexpr int kDrawLine = 2, kDrawCircleCentre = 17, kDrawRectangle = 21;
// The "Zeichnen" line given with its two typed answers.
inline std::string Drawn(int line, const char* first, const char* second) {
  return Click(920, 76 + 17 * line) + Typed(first) + Typed(second);
}

// Relief pages: 44 lines 1 ("Datei", page 45) and 4 ("Vektoren", page 48),
// page 45 line 1 "Neues Relief", page 48 lines 5 "Konturzylinder", 6 "Neu
// berechnen" and 8 "Objekt bearbeiten", "Zurück" on line 11 of page 45.
constexpr int kPage45 = 0, kPage48 = 3, kNewRelief = 0, kBackOnPage45 = 10;
constexpr int kCylinder = 4, kRecompute = 5, kEdit = 7;
// Page 49 (bar line 5) line 1 "Texturen": its popup's rows stand at the
// drawing area's right edge, lifted above the click; "Zurück" on line 12.
constexpr int kPage49 = 4, kTextures = 0, kBackOnPage49 = 11;
inline std::string TextureRow(int row) { return Click(800, 82 + 21 * (row - 1)) + Pause(200); }

// The new relief by the short form (cell size 1, height 10, on layer 1),
// then the bar page given.
// A new relief of the layout area with the cell step given (mm) on layer 1,
// then the side menu page.
inline std::string NewReliefThen(int page, const char* step = "1") {
  return SideItem(kPage45) + SideItem(kNewRelief) + Typed(step) + Key("Enter") + Typed("1") +
         SideItem(kBackOnPage45) + SideItem(page);
}
// The same with 0.2 mm cells.
inline std::string NewFineReliefThen(int page) { return NewReliefThen(page, "0.2"); }
// A spin field's value cleared and the value typed.
inline std::string SpinTyped(const char* value) {
  std::string s;
  for (int i = 0; i < 10; ++i) s += "key Backspace\n";
  return s + Typed(value);
}
inline const std::string kNewReliefOnLayer1 = NewReliefThen(kPage48);

// The screen places of the relief view (the layout area 0..100 x 0..50 mm)
// and of the cylinder dialog: its rows, the editor's fields and its OK.
inline int ScreenX(double x) { return int(45 + x * 8.07); }
inline int ScreenY(double y) { return int(755 - y * 8); }
inline std::string Row(int row) { return Click(925, 262 + 21 * (row - 1)); }
inline std::string EditorField(int y, const char* value) {
  return Click(975, y) + "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n" +
         "key Backspace\nkey Backspace\nkey Backspace\n" + Typed(value);
}
inline const std::string kEditorOk = Click(985, 95);

// The script lines after the start of a program folder laid out by
// PutLayoutArea100x50: on layer 0 a circle (centre 50 25, radius 20) and a
// line through its centre (30 25 to 70 25) are drawn and selected; in the
// relief module a new relief (cell 1 mm) on layer 1 gets a contour
// cylinder on the circle: a straight fall from 5 mm to 0 over 5 mm, lower
// limit 1.5, its axis the line. The side menu shows page 48 at the end.
// reliefLines replace the new relief (they end on page 48), lowerLimit the
// lines that answer the lower limit's popup.
inline std::string ContourCylinderLines(const std::string& reliefLines = kNewReliefOnLayer1,
                                        const std::string& lowerLimit = Typed("1.5")) {
  std::string s = kDrawOnLayerZero + Drawn(kDrawCircleCentre, "50 25", "20");
  s += Drawn(kDrawLine, "30 25", "70 25") + Key("Esc") + kSelectedIntoReliefModule + reliefLines;
  s += SideItem(kCylinder) + Click(ScreenX(50), ScreenY(45));  // the circle marked at its top
  s += Row(1) + EditorField(297, "5") + EditorField(345, "-45") + kEditorOk;
  s += Row(2) + lowerLimit;
  s += Row(4) + Typed("40 25");  // the segment of the line
  return s + Row(12);
}

// The script closed ("close" and a pause) and run in home: the run
// finishes with exit code 0 and no menu entry answers that it is not
// available yet ("noch nicht verfügbar"); transcript is the run's.
inline ::testing::AssertionResult RunToTheClose(const TempFolder& home, const std::string& script,
                                                std::string& transcript) {
  const torvtest::TRunResult run = torvtest::RunHeadless(home, script + "close\n" + Pause(300));
  transcript = torvtest::ReadFile(home.Path() / "transcript.txt");
  if (!run.finished) return ::testing::AssertionFailure() << "the run did not finish";
  if (run.exitCode != 0) return ::testing::AssertionFailure() << "exit code " << run.exitCode << "\n" << transcript;
  if (transcript.find("noch nicht verf") != std::string::npos) return ::testing::AssertionFailure() << transcript;
  return ::testing::AssertionSuccess();
}

// The layout area 0..100 x 0..50 mm of the relief sessions.
inline void PutLayoutArea100x50(const fs::path& home) { PutLayoutArea(home, 0, 0, 100, 50); }

// Tool 0 a ball of the radius, and block 25 with its roughing slot on that
// tool at the step given (below 0: the block's own) written back; the
// block's bytes.
inline std::string PutBallRoughing(const fs::path& home, float radius, int16_t stepPercent = -1) {
  TToolRecord ball;
  SetToolRecordDefaults(ball, 1);
  ball.ballRadius = ball.shankRadius = radius;
  ball.plungeDepth = 5;
  ball.changeStation = 1;
  PutParamBytes(home, kToolTableBlock, 0, std::string(reinterpret_cast<const char*>(&ball), sizeof ball));
  TLayerMillingBlock b;
  std::memcpy(&b, ReadParamBytes(home, kLayerMillingBlock, 0, sizeof b).data(), sizeof b);
  b.slots[kRoughingSlot].tool = 0;
  if (stepPercent >= 0) b.slots[kRoughingSlot].stepPercent = stepPercent;
  const std::string bytes(reinterpret_cast<const char*>(&b), sizeof b);
  PutParamBytes(home, kLayerMillingBlock, 0, bytes);
  return bytes;
}

// A later start lays the relief out again on layer 1 (cells of `step` mm:
// that recomputes the list) and runs "Neu berechnen": the run ends by itself
// with 0 and the relief is byte for byte `relief`.
inline void ExpectLaidOutAgainAs(const TempFolder& home, const std::string& relief, const char* step = "1") {
  const std::string s = torvtest::StartScript() + "wait 10\n" + kLayerZero + kModuleRelief +
                        NewReliefThen(kPage48, step) + SideItem(kRecompute) + "close\n" + Pause(300);
  const torvtest::TRunResult run = torvtest::RunHeadlessIn(home.Path(), s, "");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(torvtest::ReadFile(home.Path() / "RELAR0.TMR") == relief) << "the relief recomputed byte for byte";
}

// A later start with operation 1's copy deleted and the relief emptied (its
// header kept): "Neu berechnen" shows no message, makes the relief byte for
// byte `made` again and rebuilds the copy.
inline void ExpectRecomputedFromEmpty(const TempFolder& home, const std::string& made) {
  fs::remove(home.Path() / "RO000001.TMR");
  torvtest::WriteFile(home.Path() / "RELAR0.TMR", made.substr(0, 128) + std::string(made.size() - 128, '\0'));
  const fs::path transcript = home.Path() / "transcript.txt";
  const size_t boxes = torvtest::ReadFile(transcript).size();
  const std::string again = torvtest::StartScript() + "wait 10\n" + kModuleRelief + SideItem(kPage48) +
                            SideItem(kRecompute) + "close\n" + Pause(300);
  const torvtest::TRunResult rerun = torvtest::RunHeadlessIn(home.Path(), again, "");
  EXPECT_TRUE(rerun.finished);
  EXPECT_EQ(rerun.exitCode, 0);
  EXPECT_EQ(torvtest::ReadFile(transcript).find("msgbox|", boxes), std::string::npos) << torvtest::ReadFile(transcript);
  EXPECT_TRUE(torvtest::ReadFile(home.Path() / "RELAR0.TMR") == made) << "the relief recomputed byte for byte";
  EXPECT_TRUE(fs::exists(home.Path() / "RO000001.TMR")) << "the copy rebuilt";
}

// The first chain of an operation list (its start and the points up to the
// next start) written to CHAIN.TMP in the folder, for the checks.
inline void WriteFirstChain(const fs::path& home, const std::vector<TVectorRecord>& list) {
  std::vector<TVectorRecord> chain = {list[0]};
  for (size_t i = 1; i < list.size() && list[i].type != 11; ++i) chain.push_back(list[i]);
  torvtest::WriteFile(home / "CHAIN.TMP", torvtest::RecordFileBytes(chain));
}

// The checker of the relief insert sessions (writes the test dome, judges a
// placed relief).
inline std::string InsertChecker() {
  return (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_relief_insert.py").string();
}

// The property line of a placed relief ("RELIEF ...") in the store's text.
inline std::string InsertPropertyLine(const std::string& store) {
  const size_t at = store.find("RELIEF ");
  return at == std::string::npos ? "" : store.substr(at, store.find("\r\n", at) - at);
}

// The folder of the relief insert sessions: the shipped files, started once,
// the layout area 0..100 x 0..50 mm, no drawing on layer 0, and the test
// dome "DOME.HRL" written by the insert checker (its path in dome).
inline void PrepareDomeHome(const TempFolder& home, fs::path& dome) {
  torvtest::CopyShippedFiles(home.Path());
  ASSERT_EQ(torvtest::RunHeadless(home, torvtest::StartScript()).exitCode, 0);
  PutLayoutArea100x50(home.Path());
  fs::remove(home.Path() / "Layer0.TMP");
  dome = home.Path() / "DOME.HRL";
  const torvtest::TContourCheck made = torvtest::RunPythonScript(InsertChecker(), {"dome", dome.string()});
  ASSERT_EQ(made.exitCode, 0) << made.out;
}

// The frame of the relief sessions: a program folder with the shipped
// files, started once, its layout area 0..100 x 0..50 mm. Base is the
// test's gtest base (::testing::Test or a TestWithParam).
template <class Base>
class ReliefSessionBase : public Base {
 protected:
  void SetUp() override {
    torvtest::CopyShippedFiles(home_.Path());
    ASSERT_EQ(torvtest::RunHeadless(home_, torvtest::StartScript()).exitCode, 0);
    PutLayoutArea100x50(home_.Path());
  }
  std::string Read(const char* name) const { return torvtest::ReadFile(home_.Path() / name); }
  TempFolder home_;
};
using ReliefSessionTest = ReliefSessionBase<::testing::Test>;

// A relief file's bytes with the grid of its header (rows from the top).
struct TRelief {
  int rows = 0, cols = 0;
  float stepX = 0, stepY = 0, zUnit = 0, originX = 0, originY = 0;
  std::string bytes;
  int16_t At(double x, double y) const {  // the cell nearest to the world point
    const int c = int(std::lround((x - originX) / stepX)), r = int(std::lround((y - originY) / stepY));
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + 128 + 2 * (size_t(rows - 1 - r) * size_t(cols) + size_t(c)), 2);
    return v;
  }
};

inline TRelief ReliefOf(const std::string& bytes) {
  TRelief r;
  r.bytes = bytes;
  TReliefHeader h{};
  std::memcpy(&h, bytes.data(), std::min(bytes.size(), sizeof h));
  r.rows = h.rows;
  r.cols = h.cellsPerRow;
  r.stepX = h.stepX;
  r.stepY = h.stepY;
  r.zUnit = h.zUnit;
  r.originX = h.originX;
  r.originY = h.originY;
  return r;
}

// The folder of the draping sessions: the shipped files, the settings of a
// first start and, as the current relief "RELAR0.TMR", the relief
// relief_drape.py writes (a 45 degree slope along X, 20 x 10 mm at 0.5 mm).
inline void PrepareDrapeReliefFolder(const TempFolder& home) {
  const std::filesystem::path& dir = home.Path();
  torvtest::CopyShippedFiles(dir);
  ASSERT_EQ(torvtest::RunHeadless(home, torvtest::StartScript()).exitCode, 0);
  const std::string drape = (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "program" / "relief_drape.py").string();
  const torvtest::TContourCheck made = torvtest::RunPythonScript(drape, {"write", (dir / "RELAR0.TMR").string()});
  ASSERT_EQ(made.exitCode, 0) << made.out;
}

// The screenshots of the run's folder, and the files named in extra,
// copied into the folder named by TORV_TRIAL_SHOTS, their names led by
// prefix.
inline void KeepTrialShots(const TempFolder& home, const std::string& prefix,
                           std::initializer_list<const char*> extra = {}) {
  std::vector<std::string> kept = {".png"};
  kept.insert(kept.end(), extra.begin(), extra.end());
  torvtest::KeepTrialShots(home.Path(), prefix, kept);
}

}  // namespace reliefrun
