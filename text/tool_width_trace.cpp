// The trace of the drawing as the tools cut it; see tool_width_trace.h.
//
// Sections: the run and its widths; contours (points, curves, finishing a
// contour, offsets, object properties, pockets); path files; text lines;
// the command.
#include "text/tool_width_trace.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/text_records.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/record_checks.h"
#include "model/text_job.h"
#include "model/vector_store.h"
#include "paths/circle_paths.h"
#include "paths/contour_offset.h"
#include "paths/hatching.h"
#include "paths/layer_machining.h"
#include "paths/object_properties.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths/path_errors.h"
#include "paths/point_files.h"
#include "paths/sideways_offset.h"
#include "paths/tool_table.h"
#include "platform/draw.h"
#include "text/font_file.h"
#include "text/glyph_render.h"
#include "text/text_conversion.h"
#include "text/text_placement.h"
#include "ui/common_dialogs.h"
#include "view/contour_area.h"
#include "model/curve_records.h"
#include "view/view_transform.h"
#include "view/wide_lines.h"

namespace {

constexpr const char* kTraceContourFile = "VekAR2.TMP";
constexpr const char* kTraceOffsetFile = "VekAR10.TMP";
constexpr const char* kTraceFinishFile = "VekAR11.TMP";
constexpr const char* kTraceSecondOutput = "VekAR2";
// Outer corners of an offset get arcs in steps of at most 20 degrees.
constexpr float kTraceRoundingAngle = 0.34906584f;
constexpr int kTraceSettingsBlock = 0;
constexpr uint16_t kTraceSettingsBytes = 153;
constexpr int kTraceSettingsByte = 101;
constexpr int kTraceToolBlock = 15;
constexpr int kTraceTools = 200;
constexpr int16_t kTraceDrawMode = 13;
constexpr int16_t kTraceTipColour = 14, kTraceTipColourOnYellow = 13;
constexpr float kTraceMostPocketPercent = 99.0f;

// --- the run and its widths -------------------------------------------------------------------

// One layer (or the store) being traced.
struct TTraceLayer {
  int layer = 0;
  int16_t colour = 0;
  float width = 0;
  TToolRecord* tool = nullptr;  // in the run's working copy of the tool table
};

// The contour being traced.
struct TTraceContour {
  std::vector<TVectorRecord> points;
  TVectorRecord start{};  // its start record (z: the start code)
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  TCurveWalker curves;
};

struct TTraceRun {
  uint8_t settings = 0;
  // Plain contours' strokes gathered and drawn at once (same layer, colour
  // and width), before anything else is drawn.
  std::vector<TVectorRecord> strokes;
  std::vector<TToolRecord> tools = std::vector<TToolRecord>(kTraceTools);
  float widths[kMaxLayerNumber + 1] = {};
  bool widthKnown[kMaxLayerNumber + 1] = {};
  TTraceContour contour;
};

TToolRecord& TraceToolOf(TTraceRun& run, int layer) {
  assert(layer >= 0);
  return run.tools[size_t(std::min(layer, kTraceTools - 1))];
}

// The trace width of a layer's tool, computed once per command.
float TraceWidthOf(TTraceRun& run, int layer) {
  if (layer < 0 || layer > kMaxLayerNumber) return 0;
  if (!run.widthKnown[layer]) {
    run.widths[layer] = ComputeTraceWidth(TraceToolOf(run, layer), run.settings);
    run.widthKnown[layer] = true;
  }
  return run.widths[layer];
}

TTraceLayer MakeTraceLayer(TTraceRun& run, int layer, int16_t colour) {
  TTraceLayer l;
  l.layer = layer;
  l.colour = colour;
  l.width = TraceWidthOf(run, layer);
  l.tool = &TraceToolOf(run, layer);
  return l;
}

// Appends the records with each contour's start repeated as a line point:
// a stroke then begins with the round end the tool cuts there, as it ends
// with one.
void AppendWithStartCaps(std::vector<TVectorRecord>& out, const TVectorRecord* records, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    out.push_back(records[i]);
    if (records[i].type != kRecContourStart) continue;
    TVectorRecord cap = records[i];
    cap.type = kRecLinePoint;
    cap.z = 0;
    out.push_back(cap);
  }
}

std::vector<TVectorRecord> WithStartCaps(const TVectorRecord* records, size_t count) {
  std::vector<TVectorRecord> out;
  out.reserve(count + count / 4 + 1);
  AppendWithStartCaps(out, records, count);
  return out;
}

// Strokes of the half width w along the records, in the colour.
void DrawTraceStrokes(const TVectorRecord* records, size_t count, int16_t colour, float w) {
  const std::vector<TVectorRecord> capped = WithStartCaps(records, count);
  DrawRecordsWide(capped.data(), capped.size(), colour, true, w);
}

// The same for a work file (a path, a text line's glyphs).
void DrawTraceFileStrokes(const std::string& file, int16_t colour, float w) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records) || records.empty()) return;
  DrawTraceStrokes(records.data(), records.size(), colour, w);
}

// The gathered strokes of plain contours drawn.
void FlushTraceStrokes(TTraceRun& run, const TTraceLayer& l) {
  if (run.strokes.empty()) return;
  DrawRecordsWide(run.strokes.data(), run.strokes.size(), l.colour, true, l.width);
  run.strokes.clear();
}

// Records of strokes gathered before they are drawn.
constexpr size_t kTraceStrokeBatch = 65536;

// --- contours ------------------------------------------------------------------------------------

void ResetTraceExtent(TTraceContour& c) {
  c.minX = c.minY = 100000;
  c.maxX = c.maxY = -100000;
}

void ClearTraceContour(TTraceContour& c) {
  c.points.clear();
  c.start = TVectorRecord{};
  ResetTraceExtent(c);
}

void GrowTraceExtent(TTraceContour& c, const TVectorRecord& r) {
  c.minX = std::min(c.minX, float(r.x));
  c.minY = std::min(c.minY, float(r.y));
  c.maxX = std::max(c.maxX, float(r.x));
  c.maxY = std::max(c.maxY, float(r.y));
}

// A point of the contour: a start that follows a lone start replaces it. A
// point that is no position is left out.
void AddTracePoint(TTraceContour& c, const TVectorRecord& r) {
  if (!std::isfinite(r.x) || !std::isfinite(r.y)) return;
  if (c.points.size() == 1 && r.type == kRecContourStart) {
    c.points[0] = r;
    ResetTraceExtent(c);
  } else {
    // Every contour begins with a start, also one whose file left it out.
    // (Set in place: a byte written into a copy of the record and the copy
    // read whole stalls every point.)
    const bool first = c.points.empty();
    c.points.push_back(r);
    if (first) c.points.back().type = kRecContourStart;
  }
  GrowTraceExtent(c, r);
}

// The points of a curve record as the view draws them.
void TakeTraceCurvePoints(void* context, const TVectorRecord* points, int32_t count, bool) {
  TTraceContour& c = *static_cast<TTraceContour*>(context);
  for (int32_t i = 0; i < count; ++i) AddTracePoint(c, points[i]);
  if (count > 0) c.curves.current = points[count - 1];
}

void DrawTraceCross(const TTraceContour& c) {
  SetDrawColorAndMode(kTraceDrawMode, kTraceCrossColour);
  MoveToWorldPoint(c.minX, c.minY);
  LineToWorldPoint(c.maxX, c.maxY);
  MoveToWorldPoint(c.minX, c.maxY);
  LineToWorldPoint(c.maxX, c.minY);
}

// The offset of the contour by s (s >= 0 to the right of its direction)
// into out: the offset engine on records in memory, or the sideways offset
// through kTraceContourFile. A failure is reported at once and cleared; Esc
// inside the offset leaves error code 1.
bool OffsetTraceContour(const std::vector<TVectorRecord>& contour, float s, uint8_t settings,
                        std::vector<TVectorRecord>& out) {
  const float distance = std::fabs(s);
  out.clear();
  if ((settings & kTraceOffsetEngine) != 0) {
    const float d = ComputeOffsetTolerance(LayoutArea, distance);
    ErrorCode = -1;
    std::vector<TVectorRecord> reduced;
    ReduceContourRecords(contour, reduced, 0, 0.0001f, -1.0f, d);
    if (reduced.size() < 3) ErrorCode = 100;
    const uint8_t side = s >= 0 ? 1 : 0;
    if (ErrorCode <= 0) {
      // The engine's bar would start over for every contour: the trace
      // itself, drawn contour by contour, shows how far it is.
      const uint8_t progress = ProgressDisplayOn;
      ProgressDisplayOn = 0;
      OffsetContourRecords(reduced, side, d, kTraceRoundingAngle, kHalfTurnInnerLimit);
      ProgressDisplayOn = progress;
      if (ErrorCode <= 0) WriteOffsetResultRecords(out, side, d, distance, -1, 1);
    }
  } else {
    WriteVectorRecords(kTraceContourFile, contour.data(), contour.size(), false);
    EmptyVectorFile(kTraceOffsetFile);
    OffsetPathsSideways(kTraceContourFile, kTraceOffsetFile, 0, -double(s));
    if (ErrorCode <= 0) ReadVectorRecords(kTraceOffsetFile, -1, out);
  }
  if (ErrorCode == 1) return false;
  if (ErrorCode > 1) {
    ReportGlobalError();
    ErrorCode = 0;
    return false;
  }
  ErrorCode = 0;
  return out.size() >= 2;
}

// The pocket's clearing path into kTraceContourFile; the cross where the
// offset failed.
void TracePocket(TTraceContour& c, const TTraceLayer& l, uint8_t settings) {
  if (!GenerateTracePocketPath(c.points, *l.tool, l.colour, l.width, settings) && ErrorCode != 1) DrawTraceCross(c);
}

// The path of the object's machining property into kTraceContourFile.
void TraceObjectProperty(TTraceContour& c, const TTraceLayer& l, uint8_t settings) {
  TPropertyKind kind = 0;
  float v[4] = {};
  LookUpObjectMachiningProperty(kind, v, c.start.z);
  const size_t n = c.points.size();
  const TVectorRecord position = c.points.front();
  if (kind == kKindDrillHole || kind == kKindSpiralHole || kind == kKindCountersink) {
    EmptyVectorFile(kTraceContourFile);
    if (n != 2) return;
    if (kind == kKindDrillHole) GenerateDrillPath(position, *l.tool, l.colour, l.width, v[0]);
    if (kind == kKindSpiralHole) GenerateSpiralDrillPath(position, *l.tool, l.colour, l.width, v[2], v[1], v[0]);
    if (kind == kKindCountersink)
      GenerateCountersinkPath(position, *l.tool, l.colour, l.width, v[3], v[2], v[1], v[0]);
  } else if (kind == kKindPocket && n > 3) {
    TracePocket(c, l, settings);
  }
}

// Draws the contour as the tool cuts it and empties it.
void FinishTraceContour(TTraceRun& run, const TTraceLayer& l) {
  TTraceContour& c = run.contour;
  const uint8_t settings = run.settings;
  const size_t n = c.points.size();
  const bool visible = c.maxX >= WorldXMin && c.minX <= WorldXMax && c.maxY >= WorldYMin && c.minY <= WorldYMax;
  if (n < 2 || !visible) {
    ClearTraceContour(c);
    return;
  }
  const float code = n > size_t(kTraceContourPoints) ? 0.0f : float(c.start.z);
  const TVectorRecord& first = c.points.front();
  const TVectorRecord& last = c.points.back();
  const bool closed = std::hypot(double(last.x) - first.x, double(last.y) - first.y) <= double(kTraceClosedGap);
  const bool compensated = (code == -1.0f || code == -2.0f) && closed;
  const bool fill = (settings & kTraceFillAreas) != 0;
  if (!compensated && code >= -999.0f && !fill) {
    AppendWithStartCaps(run.strokes, c.points.data(), n);
    if (run.strokes.size() >= kTraceStrokeBatch) FlushTraceStrokes(run, l);
    ClearTraceContour(c);
    return;
  }
  FlushTraceStrokes(run, l);
  if (!compensated) {
    bool inFile = false;
    if (code < -999.0f || fill) {
      WriteVectorRecords(kTraceContourFile, c.points.data(), n, false);
      inFile = true;
    }
    if (code < -999.0f) TraceObjectProperty(c, l, settings);
    // A hole narrower than the tool leaves no path to draw.
    if (ErrorCode != 1 && (!inFile || CountVectorRecordsQuiet(kTraceContourFile) > 0)) {
      if (fill) FillFileContourAreas(kTraceContourFile, l.colour);
      if (inFile) DrawTraceFileStrokes(kTraceContourFile, l.colour, l.width);
      else DrawTraceStrokes(c.points.data(), n, l.colour, l.width);
    }
  } else {
    if (code == -1.0f) {
      SetDrawColorAndMode(kTraceDrawMode, l.colour);
      SetFillBrush(kBrushDiagonalCross, l.colour);
      DrawDashedPolyline(c.points.data(), int(n));
    }
    bool offset = false;
    std::vector<TVectorRecord> path;
    if (l.width > kTraceThinnestOffset) {
      const bool ccw = TestContourCounterClockwise(c.points.data(), int32_t(n));
      float s = ccw ? l.width : -l.width;
      if (code == -1.0f) s = -s;
      offset = OffsetTraceContour(c.points, s, settings, path);
    }
    if (offset) {
      if (fill) {
        WriteVectorRecords(kTraceOffsetFile, path.data(), path.size(), false);
        FillFileContourAreas(kTraceOffsetFile, l.colour);
      }
      DrawTraceStrokes(path.data(), path.size(), l.colour, l.width);
    } else if (ErrorCode != 1) {
      DrawTraceCross(c);
    }
  }
  ClearTraceContour(c);
}

// One record of a contour file.
void TraceContourRecord(TTraceRun& run, const TTraceLayer& l, const TVectorRecord& r) {
  TTraceContour& c = run.contour;
  const TCurveSink sink{&c, nullptr, TakeTraceCurvePoints};
  // Arcs, Bezier curves, curves through points and elliptic arcs are traced
  // along the points the view draws for them, not along their chords.
  if (WalkRecordAsLines(c.curves, r, sink, true)) return;
  switch (r.type) {
    case kRecLinePoint:
    case kRec3DPoint:
      AddTracePoint(c, r);
      c.curves.current = r;
      break;
    case kRecContourStart:
      if (c.points.size() > 1) {
        FinishTraceContour(run, l);
        if (ErrorCode > 0) return;
      }
      ResetCurveWalker(c.curves);
      AddTracePoint(c, r);
      c.start = r;
      c.curves.current = r;
      break;
    default:
      break;
  }
}

// Hands every record of the file to take, a block at a time, until its end,
// Esc (error code 1) or an error code take leaves; false when the file
// cannot be opened.
template <class TTake>
bool ReadTraceRecords(const std::string& file, int32_t block, TTake take) {
  int slot = 0;
  OpenDataFileSlot(file, 1, slot, 0);
  if (slot == 0) return false;
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  std::vector<TVectorRecord> records(static_cast<size_t>(block));
  for (;;) {
    if (CheckEscapeAbort() != 0) {
      ErrorCode = 1;
      break;
    }
    int32_t read = 0;
    ReadDataFileSlot(slot, buffer, block, read);
    if (read <= 0) break;
    read = std::min(read, block);
    std::memcpy(records.data(), buffer.bytes.data(), size_t(read) * sizeof(TVectorRecord));
    for (int32_t i = 0; i < read && ErrorCode <= 0; ++i) take(records[size_t(i)]);
    if (ErrorCode > 0 || read < block) break;
  }
  CloseDataFileSlot(slot);
  AllocRecordBuffer(1, buffer, 0);
  return true;
}

void TraceContourFile(TTraceRun& run, const std::string& file, const TTraceLayer& l) {
  if (l.width > 0 && l.width <= kTraceThinnestStroke) {
    if ((run.settings & kTraceFillAreas) != 0) FillFileContourAreas(file, l.colour);
  } else if (l.width > 0) {
    ClearTraceContour(run.contour);
    ResetCurveWalker(run.contour.curves);
    if (!ReadTraceRecords(file, kTraceContourBlock,
                          [&](const TVectorRecord& r) { TraceContourRecord(run, l, r); }))
      return;
    if (ErrorCode <= 0 && run.contour.points.size() > 1) FinishTraceContour(run, l);
    FlushTraceStrokes(run, l);
    ClearTraceContour(run.contour);
    ResetCurveWalker(run.contour.curves);
  }
  if (ErrorCode <= 0) DrawVectorFile(file, kTraceDrawMode, l.colour, kDrawDotBeforeLine);
}

// --- path files ------------------------------------------------------------------------------

// A piece of a path file ends: drawn with its tool unless the tool is none.
void EndTracePiece(std::vector<TVectorRecord>& piece, const TToolRecord& tool, const TTraceLayer& l,
                   uint8_t settings) {
  if (piece.empty()) return;
  if (tool.changeStation > 0)
    DrawToolPathPiece(piece, (settings & kTraceRadiusAtDepth) == 0, l.colour, tool);
  piece.clear();
}

void TracePathFile(TTraceRun& run, const std::string& file, const TTraceLayer& l) {
  TToolRecord tool = *l.tool;
  std::vector<TVectorRecord> piece;
  const bool opened = ReadTraceRecords(file, kTracePathBlock, [&](TVectorRecord r) {
    switch (r.type) {
      case kRecTool1:
        SetToolRecordDefaults(tool, 0);
        ReadToolHeaderRecord(r, tool);
        break;
      case kRecToolColour:
      case kRecToolName1:
      case kRecToolName2:
      case kRecTool5:
      case kRecTool6:
      case kRecToolFeed:
      case kRecTool8:
        ReadToolHeaderRecord(r, tool);
        break;
      case kRecPathEnd:
        EndTracePiece(piece, tool, l, run.settings);
        break;
      case kRecContourStart:
      case kRecAltContourStart:
        EndTracePiece(piece, tool, l, run.settings);
        r.type = kRecContourStart;
        if (std::isfinite(r.x) && std::isfinite(r.y)) piece.push_back(r);
        break;
      case kRecLinePoint:
      case kRec3DPoint:
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) break;
        piece.push_back(r);
        // A long piece is drawn in parts, each going on from the last point.
        if (piece.size() >= size_t(kTracePathBlock)) {
          TVectorRecord on = piece.back();
          EndTracePiece(piece, tool, l, run.settings);
          on.type = kRecContourStart;
          piece.push_back(on);
        }
        break;
      default:
        break;
    }
  });
  if (!opened) return;
  if (ErrorCode <= 0) EndTracePiece(piece, tool, l, run.settings);
  if (ErrorCode <= 0) DrawVectorFile(file, kTraceDrawMode, l.colour, kDrawDotBeforeLine);
}

void TraceFile(TTraceRun& run, const std::string& file, const TTraceLayer& l) {
  if (CheckFileHasToolRecords(file)) TracePathFile(run, file, l);
  else TraceContourFile(run, file, l);
}

// --- text lines --------------------------------------------------------------------------------

void TraceTextLines(TTraceRun& run) {
  if (ErrorCode > 0 || !HasTextLines()) return;
  BeginFontKeeping();
  BeginGlyphReplay();
  VisitTextLines([&run](uint8_t* bytes) {
    TTextLine line;
    std::memcpy(&line, bytes, sizeof line);
    TTextParams& params = line.params;
    if (!IsTextLineNonEmpty(params.text) || IsTextLineInvalid(params) || params.layer > kMaxLayerNumber ||
        LayerVisible[params.layer] == 0)
      return true;
    const int16_t colour = MapLayerToColorIndex(params.layer);
    int slot = 0;
    OpenDataFileSlot(kTraceContourFile, 2, slot, 2);
    if (slot == 0) return false;
    TTextPlacement placement;
    ClearTextPlacement(placement);
    ComputeTextPlacement(TextJobHead, params, placement, kTraceDrawMode, GetCurrentColorIndex(), true);
    SetDrawColorAndMode(kTraceDrawMode, colour);
    ConvertTextLineToVectors(TextJobHead, params, placement, uint16_t(slot));
    CloseDataFileSlot(slot);
    const float w = TraceWidthOf(run, params.layer);
    if (w > 0) {
      if ((run.settings & kTraceFillAreas) != 0) FillFileContourAreas(kTraceContourFile, GetCurrentLayerColour());
      DrawTraceFileStrokes(kTraceContourFile, colour, w);
      // The tip's own stroke inside, where tool and tip differ on the screen.
      const float tip = TraceToolOf(run, params.layer).tipRadius;
      if (std::isfinite(tip) && RoundNearest((double(w) - tip) * ViewScaleX) != 0 &&
          RoundNearest(double(tip) * ViewScaleX) > 1)
        DrawTraceFileStrokes(kTraceContourFile, colour == kTraceTipColour ? kTraceTipColourOnYellow : kTraceTipColour,
                             tip);
    }
    return ErrorCode <= 0;
  });
  EndGlyphReplay();
  EndFontKeeping();
}

}  // namespace

// --- the command ---------------------------------------------------------------------------------

float ComputeTraceWidth(const TToolRecord& tool, uint8_t settings) {
  if (tool.changeStation <= 0) return 0;
  TToolRecord copy = tool;
  const float w = (settings & kTraceRadiusAtDepth) != 0 ? ComputeToolRadiusAtDepth(copy) : tool.tipRadius;
  return std::isfinite(w) && w > 0 ? w : 0.0f;
}

void LookUpObjectMachiningProperty(TPropertyKind& kind, float (&numbers)[4], float startZ) {
  ReadMachiningProperty(startZ, kind, numbers);
}

void GenerateDrillPath(const TVectorRecord& position, const TToolRecord& tool, int16_t colour, float width,
                       float first) {
  MillDrillHole(TPointRecord{kRecLinePoint, position.x, position.y}, tool, colour, width, first);
}

void GenerateSpiralDrillPath(const TVectorRecord& position, const TToolRecord& tool, int16_t colour, float width,
                             float third, float second, float first) {
  const int kind = std::isfinite(third) ? int(std::lround(std::clamp(third, -1000.0f, 1000.0f))) : 0;
  MillSpiralDrillHole(TPointRecord{kRecLinePoint, position.x, position.y}, tool, colour, width, kind, second, first);
}

void GenerateCountersinkPath(const TVectorRecord& position, const TToolRecord& tool, int16_t colour, float width,
                             float fourth, float third, float second, float first) {
  MillCountersinkHole(TPointRecord{kRecLinePoint, position.x, position.y}, tool, colour, width, fourth, third, second,
                      first);
}

void GeneratePocketClearing(const std::string& hatched, const std::string& finishing, const std::string& target,
                            char mode, float distance, float rampAngle, float clearingStep, float plungeDepth,
                            float finalDepth) {
  WritePocketPasses(hatched, finishing, target, mode, distance, rampAngle, clearingStep, plungeDepth, finalDepth,
                    false);
}

bool GenerateTracePocketPath(const std::vector<TVectorRecord>& contour, TToolRecord& tool, int16_t colour,
                             float width, uint8_t settings) {
  WriteVectorRecords(kTraceContourFile, contour.data(), contour.size(), false);
  const float w = width;
  if (w <= kTraceThinnestOffset) return true;
  if (!(tool.extra[1] >= 0.1f)) tool.extra[1] = tool.plungeDepth;
  const bool ccw = TestContourCounterClockwise(contour.data(), int32_t(contour.size()));
  const float b = ccw ? -w : w;
  const float percent = std::clamp(float(tool.extra[3]), 0.0f, kTraceMostPocketPercent);
  const float e = (1 + percent / 100) * b;
  std::vector<TVectorRecord> rough;
  if (!OffsetTraceContour(contour, e, settings, rough)) {
    EmptyVectorFile(kTraceContourFile);
    return false;
  }
  WriteVectorRecords(kTraceOffsetFile, rough.data(), rough.size(), false);
  char mode = 'E';
  if (percent > 0) {
    // The finishing contour at b, from the same offset.
    EmptyVectorFile(kTraceFinishFile);
    if ((settings & kTraceOffsetEngine) != 0)
      WriteOffsetResultFiles(kTraceSecondOutput, kTraceFinishFile, b >= 0 ? 1 : 0,
                             ComputeOffsetTolerance(LayoutArea, std::fabs(e)), std::fabs(b), 0, 1, -1, 1);
    else
      OffsetPathsSideways(kTraceContourFile, kTraceFinishFile, 0, -double(b));
    mode = 'L';
  }
  EmptyVectorFile(kTraceContourFile);
  RotateContourStartToTop(kTraceOffsetFile);
  HatchContoursInPlace(kTraceOffsetFile, colour, kTracePocketHatchFactor * w);
  GeneratePocketClearing(kTraceOffsetFile, kTraceFinishFile, kTraceContourFile, mode, std::fabs(e) - std::fabs(b),
                         kTracePocketRampAngle, tool.extra[1], tool.plungeDepth, tool.plungeDepth);
  return true;
}

void DrawToolPathPiece(const std::vector<TVectorRecord>& piece, bool tipOnly, int16_t colour,
                       const TToolRecord& tool) {
  if (piece.empty()) return;
  // The feed record first: line points are cut at the tool's plunge depth.
  std::vector<TVectorRecord> records;
  records.reserve(piece.size() + 1);
  records.push_back(TVectorRecord{kRecToolFeed, tool.feedXY, tool.plungeDepth, tool.clearanceHeight});
  const std::vector<TVectorRecord> capped = WithStartCaps(piece.data(), piece.size());
  records.insert(records.end(), capped.begin(), capped.end());
  // A fixed colour: the piece's records change nothing of it. The piece is
  // cut along its lines, so points shown as dots (block 3) must not turn it
  // into dots at its points.
  const uint8_t pointDisplay = PointDisplayOn;
  PointDisplayOn = uint8_t(pointDisplay & ~1u);
  DrawBufferWithToolWidth(records.data(), int32_t(records.size()), tipOnly ? 1 : 0, plat::kRopCopy, tool,
                          colour == 0 ? 0 : -int(colour));
  PointDisplayOn = pointDisplay;
}

void ShowMillingTrace() {
  if (CursorShown) EraseMouseCursor();
  ErrorCode = 0;
  TTraceRun run;
  GetParamBlock(kTraceToolBlock, run.tools.data(), uint16_t(run.tools.size() * sizeof(TToolRecord)));
  uint8_t settings[kTraceSettingsBytes] = {};
  GetParamBlock(kTraceSettingsBlock, settings, kTraceSettingsBytes);
  run.settings = settings[kTraceSettingsByte];
  const TSidewaysNoticeOnce noticeOnce;  // the trace offsets contour by contour
  if (StoreHoldsData != 0 && CountVectorRecordsQuiet(kVectorStoreName) > 0) {
    if (CurrentLayer <= kMaxLayerNumber && LayerVisible[CurrentLayer] != 0)
      TraceFile(run, kVectorStoreName, MakeTraceLayer(run, CurrentLayer, kTraceStoreColour));
  } else {
    const int highest = std::min<int>(HighestLayer, kMaxLayerNumber);
    for (int n = 0; n <= highest && ErrorCode <= 0; ++n) {
      if (LayerRecordCounts[n] <= 0 || LayerVisible[n] == 0) continue;
      TraceFile(run, BuildLayerFileName(n), MakeTraceLayer(run, n, MapLayerToColorIndex(n)));
    }
    TraceTextLines(run);
  }
  SetPenStyle(0, 0xFFFF, 1);
  SetRopCopy();
}
