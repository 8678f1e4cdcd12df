// One input of the text object table and the edits of its marked lines,
// shared by the libFuzzer target and the corpus replay test. Byte 0 chooses
// the run (bits 0-1: the marking: all, a box, a pick, the lines in reverse;
// bits 2-3: the move: none, a small one, a huge one, NaN; bits 4-6: the
// size factor: 1, 2, 1000, 0.001, NaN, infinity, 0, -3; bit 7: the
// line-spacing change with the re-stacking); bytes 1 .. 177 are parameter
// block 4 (the fit settings and the fonts by height); the rest is
// "HS01.TMP". Each run loads the table, marks, moves and writes the
// positions, mirrors, changes the parameters in one step, gives the fonts
// by height and deletes one line. What must hold: the table never holds
// more than 4000 lines nor more than the head counts, the marked list only
// lines of the table, once each; the job file keeps its size; every line
// the edits wrote has a finite position and a height within the valid
// heights.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "scratch_file.h"
#include "model/text_job.h"
#include "text/text_object_changes.h"
#include "text/text_objects.h"

namespace fuzzinput {

struct TTextObjectsRun {
  int entries = 0;      // lines in the table
  bool noLines = true;
  bool sound = true;
  std::string fault;
};

inline void CheckTextObjectMarks(TTextObjectsRun& run) {
  if (TextObjectCount() > kMaxTextLines) run.fault = "table above 4000";
  if (TextObjectMarks.count < 0 || TextObjectMarks.count > TextObjectCount()) run.fault = "marked count";
  for (int i = 0; i < TextObjectMarks.count; ++i) {
    const int16_t n = TextObjectMarks.lines[i];
    if (n < 1 || n > TextObjectCount()) run.fault = "marked line outside the table";
    else if (!IsTextObjectMarked(TextObjects.entries[size_t(n - 1)])) run.fault = "listed but not marked";
    for (int k = 0; k < i; ++k)
      if (TextObjectMarks.lines[k] == n) run.fault = "marked twice";
  }
}

inline TTextObjectsRun RunTextObjects(const uint8_t* data, size_t size) {
  TTextObjectsRun run;
  if (size < 1) return run;
  const uint8_t choice = data[0];
  uint8_t block[177] = {};
  const size_t blockBytes = std::min<size_t>(sizeof block, size - 1);
  if (blockBytes > 0) std::memcpy(block, data + 1, blockBytes);
  PutParamBlock(kTextObjectParamBlock, block, sizeof block);
  const size_t jobAt = 1 + blockBytes;
  WriteInput("HS01.TMP", data + jobAt, size - jobAt);
  const std::string before = ReadScratchFile("HS01.TMP");

  LoadTextObjectTable(false);
  run.entries = TextObjectCount();
  run.noLines = TextObjects.noLines;
  int16_t headCount = 0;
  if (before.size() >= size_t(kTextJobHeadBytes)) std::memcpy(&headCount, before.data() + 35, 2);
  if (run.entries > std::max<int>(0, headCount)) run.fault = "more lines than the head counts";

  switch (choice & 3) {
    case 0: MarkAllTextObjects(); break;
    case 1: MarkTextObjectsByPick(-50, -50, 150, 150, false); break;
    case 2: MarkTextObjectsByPick(10, 10, 10, 10, false); break;
    default:
      for (int16_t n = TextObjectCount(); n >= 1; --n) MarkTextObject(n);
      break;
  }
  MarkAllTextObjects();  // marking again adds no line twice
  CheckTextObjectMarks(run);

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double moves[4][2] = {{0, 0}, {2.5, -1}, {3e38, -3e38}, {kNaN, 1}};
  const double* move = moves[(choice >> 2) & 3];
  if (move[0] != 0 || move[1] != 0) {
    ShiftMarkedTextObjects(move[0], move[1]);
    WriteMarkedTextPositions();
  }
  AlignMarkedTextObjects(0, 12.5);
  MirrorMarkedTextLines();

  const float factors[8] = {1, 2, 1000, 0.001f, std::nanf(""), std::numeric_limits<float>::infinity(), 0, -3};
  if (TextObjectMarks.count > 0) {
    TTextParams templ;
    ReadTextObjectParams(TextObjectMarks.lines[0], templ);
    TTextParamChanges changes;
    changes.sizeFactor = factors[(choice >> 4) & 7];
    if (choice & 128) {
      changes.flags[kChangeLineSpacingStack] = 1;
      templ.lineSpacing = -2;
    }
    ApplyParameterChanges(templ, changes);
  }
  TFontByHeight fonts;
  ReadFontByHeight(fonts);
  ApplyFontsByHeight(fonts);
  CheckTextObjectMarks(run);
  if (TextObjectCount() > 1) {
    UnmarkAllTextObjects();
    MarkTextObject(2);
    DeleteMarkedTextLines();
    if (TextObjectMarks.count != 0) run.fault = "marks after deleting";
  }

  const std::string after = ReadScratchFile("HS01.TMP");
  if (after.size() != before.size()) run.fault = "the job changed its size";
  for (int n = 1; n <= TextObjectCount() && run.fault.empty(); ++n) {
    const size_t at = size_t(kTextJobHeadBytes) + size_t(n - 1) * size_t(kTextLineBytes);
    if (at + kTextParamsBytes > after.size()) break;
    if (std::memcmp(before.data() + at, after.data() + at, kTextParamsBytes) == 0) continue;
    TTextParams p;
    std::memcpy(&p, after.data() + at, sizeof p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) run.fault = "a written line without a finite position";
    if (!(p.height >= 0.005f && p.height <= kLargestTextHeight)) run.fault = "a written height out of range";
  }
  run.sound = run.fault.empty();
  return run;
}

}  // namespace fuzzinput
