// One input of the composed cut, shared by the libFuzzer target and the
// corpus replay test: a random closed contour made a milling path block (the
// contour is the tool-centre path, as "Fräsweg" kind 1 makes it), then a
// sequence of depth passes, a holding tab and a lead move applied to the
// block as their commands apply them, the layer written as an NC program of
// dialect 0 as "Direkt fräsen" writes it, the program read back move by move
// and judged by the composed check (tests/support/composed_cut_check.h).
// Input bytes:
//   0      corners n = 3 + b % 10; bit 7 turns the contour clockwise
//   1      plunge depth 0.5-8 mm
//   2      tip radius 0.25-3 mm
//   3..    per corner: its distance from the centre (10-50 mm), the jitter
//          of its angle (within its share of the turn)
//   then   steps, each a letter byte (low two bits: 1 passes, 2 tab, 3 lead;
//          0 ends) and its three bytes:
//            passes: depth per pass (10-100 % of the depth), ramp angle
//                    (5-90 degrees), bit 0 of the letter's bit 2: fixed steps
//            tab:    width (0.5-5.5 mm), height (5-95 % of the depth), the
//                    picked point (segment, share of it)
//            lead:   kind (1-3: arc in, arcs in and out, ramp), radius
//                    factor (1-4), side from the letter's bit 2; the picked
//                    point as for the tab (two bytes)
//          a step that came before is skipped (each applies at most once).
// The steps go the commands' ways: a tab or a lead on a block cut in
// passes is set on the contour's one-depth path read back from its passes,
// which are then cut again (passed_contours.h); a tab on a path with a lead
// lies on its loop between lead-in and lead-out; a lead takes its attach
// point as the command does (BuildLeadOnContour). Refusals are kept as the
// commands keep them: passes that cannot be read back, a contour too short
// or not closed (messages 1508, 2361), a lead on a path with a lead, an
// attach point inside a tab's stretch, a tab stretch over the lead's
// attach point or one the path passes over elsewhere.
// The writer's arc fit is switched off for the run (see below).
// What must hold: no crash; every step either refused or applied; the
// program keeps every rule of the composed check against the contour, the
// depth, the passes' step, the tool's Z feed, the tab's raised stretch and
// the lead's attach point.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_settings.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/cutting_depth.h"
#include "paths/holding_tabs.h"
#include "paths/layer_output.h"
#include "paths/lead_moves.h"
#include "paths/passed_contours.h"
#include "paths/path_block_list.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "support/composed_cut_check.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TComposedCutRun {
  bool sound = true;
  std::string fault;    // the broken promise, or the first faults of the check
  std::string steps;    // the steps applied, in order ("P", "T", "L")
  std::string refused;  // the steps refused
  size_t moves = 0;     // moves of the program read back
};

// A tab's piece on one side of a corner no longer than this is none: the
// tab's stretch ends at the corner (its length is met at an existing point
// within 0.01 mm). A longer one, however short, is a stretch of its own
// that the tool climbs onto and must run along at the tab's top.
constexpr double kComposedShortestTabPiece = 0.0101;
// A corner within this of the tab's length before its end is where the
// tab's stretch begins (the tab met its length there).
constexpr double kComposedTabLengthSnap = 0.01;

// The layer the block stands in and the files of the run.
constexpr int16_t kComposedCutLayer = 1;
constexpr const char* kComposedCutOutput = "COMPOSE.TMP";
constexpr const char* kComposedCutProgram = "COMPOSE.NC";

inline double ComposedByte(const uint8_t* data, size_t size, size_t& at) {
  const double b = at < size ? data[at] : 0;
  ++at;
  return b / 255.0;
}

// The point at share t of segment k of the closed polygon (corners, last =
// first).
inline torvtest::TPlanePoint ComposedPointOn(const std::vector<torvtest::TPlanePoint>& poly, size_t k, double t) {
  const torvtest::TPlanePoint a = poly[k], b = poly[k + 1];
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The stretch of the path of length `length` that ends at `end` on segment
// k, walked back along the polygon, as straight pieces.
inline std::vector<torvtest::TTabStretch> ComposedTabStretches(const std::vector<torvtest::TPlanePoint>& poly,
                                                               size_t k, torvtest::TPlanePoint end, double length,
                                                               double topZ) {
  std::vector<torvtest::TTabStretch> pieces;
  const size_t segments = poly.size() - 1;
  torvtest::TPlanePoint at = end;
  double left = length;
  for (size_t n = 0; n <= segments && left > 1e-9; ++n) {
    const torvtest::TPlanePoint a = poly[k];
    const double run = std::hypot(at.x - a.x, at.y - a.y);
    if (run >= left) {
      // The tab's length is met at an existing point within 0.01 mm.
      const torvtest::TPlanePoint from = run - left <= kComposedTabLengthSnap
                                             ? a
                                             : torvtest::TPlanePoint{at.x + (a.x - at.x) * left / run,
                                                                     at.y + (a.y - at.y) * left / run};
      pieces.push_back({from, at, topZ});
      break;
    }
    if (run > 0) pieces.push_back({a, at, topZ});
    left -= run;
    at = a;
    k = (k + segments - 1) % segments;
  }
  return pieces;
}

// The body of the one block of the file (its records between header and
// closing record) and the header; false when the file holds no closed block.
inline bool ReadComposedBlock(const std::string& file, std::vector<TVectorRecord>& header,
                              std::vector<TVectorRecord>& body) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) return false;
  const std::vector<TPathBlockSpan> blocks = FindPathBlocks(records);
  if (blocks.size() != 1 || blocks[0].closing < 0) return false;
  const TPathBlockSpan& s = blocks[0];
  header.assign(records.begin() + s.first, records.begin() + s.first + kPathBlockHeaderRecords);
  body.assign(records.begin() + s.first + kPathBlockHeaderRecords, records.begin() + s.closing);
  return true;
}

inline bool WriteComposedBlock(const std::string& file, std::vector<TVectorRecord> header,
                               const std::vector<TVectorRecord>& body) {
  std::vector<TVectorRecord> records = header;
  records.insert(records.end(), body.begin(), body.end());
  records.push_back(TVectorRecord{kRecPathEnd, 0, 0, 0});
  SetRecordZInt(records[0], int32_t(records.size()));
  return SaveVectorRecordsWhole(file, records);
}

// The segment (1-based, as the pick finds it: the segment ending at record
// i) of the body's single contour nearest to p; 0 when there is none.
inline int32_t ComposedNearestSegment(const std::vector<TVectorRecord>& body, torvtest::TPlanePoint p) {
  int32_t best = 0;
  double nearest = 1e30;
  for (size_t i = 1; i < body.size(); ++i) {
    const TVectorRecord &a = body[i - 1], &b = body[i];
    if (b.type != kRecLinePoint && b.type != kRec3DPoint) continue;
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    if (len2 <= 0) continue;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    const double d = std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
    if (d < nearest) nearest = d, best = int32_t(i);
  }
  return best;
}

// --- the run --------------------------------------------------------------------------------------

inline TComposedCutRun ComposeCutInput(const uint8_t* data, size_t size) {
  TComposedCutRun run;
  if (size < 3) return run;
  {
    auto settings = std::make_unique<TNcSettings>();
    MakeNcSettingsDefaults(*settings, plat::ProgramFolder());
    StoreNcSettings(*settings);
  }
  const uint8_t savedHighest = HighestLayer;
  HighestLayer = std::max<uint8_t>(HighestLayer, uint8_t(kComposedCutLayer));
  struct TKeptHighest {
    uint8_t layers;
    ~TKeptHighest() { HighestLayer = layers; }
  } keptHighest{savedHighest};
  size_t at = 0;
  const uint8_t shape = data[at++];
  const size_t corners = 3 + shape % 10;
  const bool clockwise = (shape & 0x80) != 0;
  const double depth = 0.5 + 7.5 * ComposedByte(data, size, at);
  const double tip = 0.25 + 2.75 * ComposedByte(data, size, at);
  std::vector<torvtest::TPlanePoint> poly;
  for (size_t k = 0; k < corners; ++k) {
    const double r = 10 + 40 * ComposedByte(data, size, at);
    const double share = (double(k) + 0.8 * ComposedByte(data, size, at)) / double(corners);
    const double a = (clockwise ? -2 : 2) * M_PI * share;
    poly.push_back({std::round(1000 * (60 + r * std::cos(a))) / 1000, std::round(1000 * (60 + r * std::sin(a))) / 1000});
  }
  poly.push_back(poly.front());

  TToolRecord tool;
  SetToolRecordDefaults(tool, 2);
  tool.plungeDepth = float(depth);
  tool.tipRadius = float(tip);
  tool.shankRadius = float(tip * 2);
  tool.angle = 0;
  tool.clearanceHeight = 5;
  tool.feedXY = 4;
  tool.feedZ = 0.5f;
  tool.spindleSpeed = 12000;
  tool.changeStation = 1;

  // The block as "Fräsweg" writes it: the header, the contour, the closing record.
  const std::string layer = BuildLayerFileName(kComposedCutLayer);
  TToolPathHeader head{};
  BuildToolHeaderBlock(kComposedCutLayer, tool, head, 50.0f);
  std::vector<TVectorRecord> header(head.records, head.records + kPathBlockHeaderRecords);
  std::vector<TVectorRecord> body;
  for (size_t k = 0; k < poly.size(); ++k)
    body.push_back(TVectorRecord{uint8_t(k == 0 ? kRecContourStart : kRecLinePoint), float(poly[k].x),
                                 float(poly[k].y), 0.0f});
  if (!WriteComposedBlock(layer, header, body)) {
    run.sound = false;
    run.fault = "the block could not be written";
    return run;
  }

  torvtest::TComposedCutJob job;
  job.outline = poly;
  job.surfaceZ = 0;
  job.finalZ = -depth;
  job.passDepth = depth;
  job.feedZ = double(tool.feedZ) * 1000;  // dialect 0 writes mm/min
  // The writer's arc fit (arc tolerance 0 in block 0, float at 27) is off:
  // it measures its fit at the points only, so that a nearly straight
  // corner becomes an arc that leaves the chords by more than the
  // tolerance. The fit has its own target (fuzz_arc_fit); here the path
  // stays as the steps made it.
  uint8_t general[kCuttingDepthBlockSize] = {};
  GetParamBlock(0, general, sizeof general);
  struct TKeptGeneral {
    uint8_t bytes[kCuttingDepthBlockSize];
    ~TKeptGeneral() { PutParamBlock(0, bytes, sizeof bytes); }
  } keptGeneral{};
  std::memcpy(keptGeneral.bytes, general, sizeof general);
  const float noArcs = 0;
  std::memcpy(general + 27, &noArcs, sizeof noArcs);
  PutParamBlock(0, general, sizeof general);
  bool passes = false, tab = false, lead = false;
  while (at < size) {
    const uint8_t letter = data[at++];
    const int step = letter & 3;
    if (step == 0) break;
    const uint8_t b1 = at < size ? data[at] : 0, b2 = at + 1 < size ? data[at + 1] : 0;
    const double p1 = ComposedByte(data, size, at), p2 = ComposedByte(data, size, at),
                 p3 = ComposedByte(data, size, at);
    if ((step == 1 && passes) || (step == 2 && tab) || (step == 3 && lead)) continue;
    ErrorCode = 0;
    if (step == 1) {
      TCuttingDepthSettings s;
      s.depthPerPass = float(depth * (0.1 + 0.9 * p1));
      s.plungeAngle = float(5 + 85 * p2);
      s.passMode = (letter & 4) ? 2 : 1;
      s.separately = 'J';
      s.mirrorDepth = 0;
      (void)p3;
      TToolRecord t = tool;
      uint8_t aborted = 0;
      CutContourGroupsInPasses(layer, t, s, aborted);
      if (aborted != 0 || ErrorCode != 0) {
        run.refused += 'P';
        continue;
      }
      CopyVectorFile(kCuttingDepthResult, layer);
      passes = true;
      job.passDepth = s.depthPerPass;
      if (lead) job.leadOnEveryLevel = true;
      run.steps += 'P';
      continue;
    }
    // A tab or a lead: picked on the block, as the pick loop takes it.
    std::vector<TVectorRecord> blockHeader, body;
    if (!ReadComposedBlock(layer, blockHeader, body)) {
      run.sound = false;
      run.fault = "the block is no longer one closed block";
      return run;
    }
    TVectorRecord heads[kPathBlockHeaderRecords];
    std::copy(blockHeader.begin(), blockHeader.end(), heads);
    const size_t segment = b2 % corners;
    const torvtest::TPlanePoint pick = ComposedPointOn(poly, segment, 0.05 + 0.9 * p3);
    // A block cut in passes: the step works the picked contour's one-depth
    // path with the tool at its deepest level, and its passes are cut again
    // (passed_contours.h), as the pick loop does.
    std::vector<TVectorRecord> contour = body;
    TPassedContour passed;
    bool inPasses = false;
    TToolRecord stepTool = tool;
    if (HasPassesMark(heads)) {
      const TPassedFind kind = FindPassedContour(body, pick.x, pick.y, passed);
      if (kind == kPassedUnreadable) {
        run.refused += step == 2 ? 'T' : 'L';
        continue;
      }
      if (kind == kPassedFound) {
        inPasses = true;
        contour = passed.path;
        stepTool.plungeDepth = float(passed.depth);
      }
    }
    const int32_t i = ComposedNearestSegment(contour, pick);
    double fx = 0, fy = 0;
    std::vector<TVectorRecord> worked;
    if (step == 2) {
      TTabValues v;
      const float width = float(0.5 + 5 * p1);
      const float height = float(depth * (0.05 + 0.9 * p2));
      int32_t from = 0, to = 0;
      bool built = PrepareTabValues(stepTool, width, height, v) && i > 0;
      if (built && FindLeadLoop(contour, from, to)) {
        // A path with a lead: the tab lies on its loop, between lead-in and lead-out.
        std::vector<TVectorRecord> loop(contour.begin() + from, contour.begin() + to + 1);
        loop.front().type = kRecContourStart;
        built = CheckTabContour(loop, v.length) && FindTabAttachPoint(contour, i, pick.x, pick.y, fx, fy) &&
                BuildTabOnLeadLoop(contour, from, to, i, fx, fy, v, worked) == kLeadLoopTabBuilt;
      } else if (built) {
        bool refusedTab = false;
        built = CheckTabContour(contour, v.length) && FindTabAttachPoint(contour, i, pick.x, pick.y, fx, fy);
        if (built) BuildTabAtPickedPoint(contour, i, fx, fy, v, worked, refusedTab);
        built = built && !refusedTab && !TabCutByPathElsewhere(worked, v.depth);
      }
      if (!built || worked.empty()) {
        run.refused += 'T';
        continue;
      }
      tab = true;
      for (const torvtest::TTabStretch& piece :
           ComposedTabStretches(poly, segment, {fx, fy}, v.length, -(double(v.depth) - double(v.height))))
        if (std::hypot(piece.to.x - piece.from.x, piece.to.y - piece.from.y) > kComposedShortestTabPiece)
          job.tabs.push_back(piece);
      run.steps += 'T';
    } else {
      TLeadSettings s;
      s.kind = int16_t(1 + b1 % 3);
      s.radiusFactor = float(1 + 3 * p2);
      s.side = (letter & 4) ? 2 : 1;
      s.arcAngle = 90;
      s.plungeAngle = 30;
      s.feedPercent = 100;
      s.exitDistance = 0;
      bool closed = contour.size() >= 3;
      for (size_t r = 0; r < contour.size() && closed; ++r)
        closed = r == 0 ? contour[r].type == kRecContourStart : contour[r].type != kRecContourStart;
      closed = closed && std::hypot(contour.front().x - contour.back().x, contour.front().y - contour.back().y) <= 0.001;
      if (!CheckLeadTool(stepTool, s.kind) || !closed || i == 0 ||
          BuildLeadOnContour(contour, i, pick.x, pick.y, stepTool, s, worked, fx, fy) != 0) {
        run.refused += 'L';
        continue;
      }
      lead = true;
      if (passes) job.leadOnEveryLevel = true;
      if (s.kind <= 2) {
        job.leads.push_back({fx, fy});
        job.leadReach = 2 * double(s.radiusFactor) * tip + 0.5;
      }
      run.steps += 'L';
    }
    if (inPasses) {
      std::vector<TVectorRecord> again;
      if (!CutPassesAgain(worked, passed.passes, passed.depth, again)) {
        run.sound = false;
        run.fault = "the passes were not cut again";
        return run;
      }
      worked = ReplacePassedContour(body, passed, again);
    }
    if (!WriteComposedBlock(layer, blockHeader, worked)) {
      run.sound = false;
      run.fault = "the worked block could not be written";
      return run;
    }
  }

  // "Direkt fräsen": the layer assembled with its tool header, written in dialect 0.
  TLayerTable table;
  std::memset(table, kLayerTableEnd, sizeof table);
  table[0] = uint8_t(kComposedCutLayer);
  WriteInput("HS01.TMP", nullptr, 0);
  plat::DeleteFileByName(kComposedCutOutput);
  plat::DeleteFileByName(kComposedCutProgram);
  ErrorCode = 0;
  AssembleLayersWithTexts("HS01.TMP", kComposedCutOutput, table, false, true);
  if (ErrorCode != 0) {
    run.sound = false;
    run.fault = "the assembly failed with error " + std::to_string(ErrorCode);
    return run;
  }
  if (!WriteNcProgram(kComposedCutOutput, kComposedCutProgram, "COMPOSE", 0, 1)) {
    run.sound = false;
    run.fault = "the program was not written, error " + std::to_string(ErrorCode);
    return run;
  }
  ErrorCode = 0;
  const std::vector<torvtest::TCutMove> moves = torvtest::ParseCutMoves(ReadScratchFile(kComposedCutProgram));
  run.moves = moves.size();
  const std::vector<std::string> faults = torvtest::CheckComposedCut(moves, job);
  if (!faults.empty()) {
    run.sound = false;
    run.fault = "steps " + run.steps + " (refused " + run.refused + "):";
    for (size_t k = 0; k < faults.size() && k < 5; ++k) run.fault += "\n  " + faults[k];
  }
  return run;
}

}  // namespace fuzzinput
