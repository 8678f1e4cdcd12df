// Drawings and projects as numbered ".ZEI" files.
//
// Sections: names; the series writer; the exports; the project import; the
// character import.
#include "exchange/zei_exchange.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstring>

#include "frame/arc_fit_setting.h"
#include "frame/defaults.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/tool_header_records.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "platform/files.h"
#include "text/glyph_view.h"
#include "text/zei_charset.h"
#include "view/character_cells.h"
#include "model/curve_records.h"
#include "view/curves_to_lines.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Turns drawing records into elements of numbered ".ZEI" files and renders the glyphs of such
// files back into records. On export each record passes through a series writer that appends to
// the shared ZeiBuffer, saves it when it is full enough and goes on in the next file from the
// running position. On import a file is loaded into that same buffer, its glyph rendered to
// records and these appended to the target vector file. Both directions replace the set the buffer
// held before, and a failed save ends the series.
constexpr int kZeiPreviewColour = 12;
constexpr int kZeiDrawCopyMode = 13;
constexpr uint8_t kZeiZoomAllKind = 2;
constexpr int kZeiStatusColumn = 1, kZeiStatusRow = 3;
constexpr double kArcFitLargestRadius = 10000.0;
constexpr const char* kZeiFittedName = "VekAR2.TMP";
constexpr const char* kZeiFittedOtherName = "VekAR3.TMP";
constexpr const char* kZeiFitCopyName = "ZEIFIT.TMP";
constexpr const char* kZeiCurvesName = "ZEICURVE.TMP";
constexpr const char* kZeiLinesName = "ZEILINES.TMP";
// With the two digits of the number this makes a file name of 8 characters; a project keeps one
// less, for its pass letter.
constexpr size_t kSeriesBaseChars = 6;
constexpr size_t kProjectBaseChars = 5;
// The 12 header records and the closing record of a path.
constexpr int32_t kLeastProjectRecords = 13;
constexpr size_t kZeiPathHeaderRecords = 12;
// Room an element needs before the data area ends: the longest element and
// the move that opens a next file.
constexpr int32_t kSeriesElementRoom = 2 * kZeiLongestElement + 10;

void ShowZeiStatus(const std::string& text) { DrawCellButton(kZeiStatusColumn, kZeiStatusRow, text, false, 274, 260); }

bool SameZeiName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The array points into the vector's own memory and owns nothing, so it is not to be freed. An
// empty vector leaves the target untouched.
bool AppendZeiRecords(const std::string& target, std::vector<TVectorRecord>& records) {
  if (records.empty()) return true;
  TVectorArray array;
  array.records = records.data();
  array.count = int32_t(records.size());
  array.capacity = array.count;
  AppendVectorBufferToFile(target, array);
  return true;
}

}  // namespace

// --- names -------------------------------------------------------------------

std::string ZeiSeriesFileName(const std::string& base, int number) {
  const int n = std::clamp(number, 0, 99);
  return base + char('0' + n / 10) + char('0' + n % 10) + ".ZEI";
}

// The letters from layer 29 start at "T" because "S" belongs to layer 11, as "A" does to layer 10.
// The import passes cover layers 11, 10 and 4 down to 0; the other letters are written but not
// read back as a project.
char ZeiProjectLetter(int32_t layer) {
  if (layer >= 0 && layer <= 8) return char('1' + layer);
  if (layer == 9) return '0';
  if (layer == 10) return 'A';
  if (layer == 11) return 'S';
  if (layer >= 12 && layer <= 28) return char('B' + (layer - 12));
  if (layer >= 29 && layer <= 34) return char('T' + (layer - 29));
  return 'Z';
}

// In "JOBS01.ZEI" the letter is the "S" at index 3 and the digits follow it. The extension itself
// is not compared.
bool IsZeiProjectFileName(const std::string& name) {
  if (name.size() < 7) return false;
  const char letter = char(std::toupper(static_cast<unsigned char>(name[name.size() - 7])));
  // strchr also finds the terminating zero of the list, so a zero character in the name has to be
  // refused separately.
  if (std::strchr(kZeiImportPasses, letter) == nullptr || letter == '\0') return false;
  const char d1 = name[name.size() - 6], d2 = name[name.size() - 5];
  return std::isdigit(static_cast<unsigned char>(d1)) && std::isdigit(static_cast<unsigned char>(d2));
}

// Works on the part after the last ":" or "\" alone, so a dot in a folder name is no extension:
// "C:\A.B\DRAWING.ZEI" with keep 6 gives "C:\A.B\DRAWIN".
std::string ZeiSeriesBase(const std::string& chosen, size_t keep) {
  const size_t part = chosen.find_last_of(":\\");
  const size_t fileStart = part == std::string::npos ? 0 : part + 1;
  std::string base = chosen;
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot >= fileStart) base.erase(dot);
  if (base.size() - fileStart > keep) base.erase(fileStart + keep);
  return base;
}

// --- the series writer -------------------------------------------------------

namespace {

// The state of one series while it is written. The running position is kept because 3D strokes are
// stored as differences, arcs start where the pen stands, and a next file must resume there.
struct TZeiSeriesWriter {
  std::string base;
  int number = 1;
  int error = 0;
  int32_t pos = 0;  // write position in the data area (index 33 starts at 0)
  bool inCurve = false;
  double rx = 0, ry = 0, rz = 0;  // running position
  // Both come from the last tool feed record: the offset is added to the z of 3D points, the level
  // is the height a plain line point ends at.
  double depthOffset = 0, depthLevel = 0;

  // Valid for one element: pos moves with each one put, so the address is asked for anew every
  // time.
  uint8_t* At() { return ZeiBuffer.bytes.data() + kZeiDataOffset + pos; }
};

// Saves the buffer as the file of the current number. The series has at most 99 files, so number
// 100 is refused here, when it would be written, and not when it is begun.
void WriteZeiSeriesFile(TZeiSeriesWriter& w) {
  if (w.number < 1 || w.number > kZeiSeriesLastNumber) {
    w.error = 1;
    return;
  }
  assert(w.pos >= 0 && w.pos <= kZeiDataArea);
  // Every index after the letter starts where the data ends, which gives the letter the bytes from
  // 0 to pos and the later ones none.
  for (int i = kZeiSeriesLetterIndex + 1; i <= kZeiIndexCount; ++i) SetZeiStart(i, uint16_t(w.pos));
  ZeiBuffer.bytes[size_t(kZeiDataOffset + w.pos)] = 0;
  const std::string name = ZeiSeriesFileName(w.base, w.number);
  ShowZeiStatus(name);
  // The header before the data area, the elements and the closing zero byte.
  const size_t size = size_t(w.pos) + kZeiDataOffset + 1;
  // Too little room for the file: said once as a save on a full disk says
  // it, naming the file, whose old content stays; the series ends.
  const int64_t free = plat::DiskFreeBytesAt(name);
  // A negative answer gives no figure to compare, so the save is tried anyway.
  if (free >= 0 && free < int64_t(size)) {
    ShowDiskFullForSave(name);
    w.error = 1;
    return;
  }
  w.error = SaveWholeFileBytes(name, ZeiBuffer.bytes.data(), size) ? 0 : 1;
}

// The buffer must be saved before it is reset. The caller has to check the error and then open the
// new file with a move, since the data area is empty again.
void StartNextZeiSeriesFile(TZeiSeriesWriter& w) {
  WriteZeiSeriesFile(w);
  ResetZeiBuffer();
  w.pos = 0;
  w.number += 1;
  SetDrawColorAndMode(kZeiDrawCopyMode, kZeiPreviewColour);
}

// Leaves the running position as it is, which lets a next file be opened at the old point;
// PutStrokeStart changes both.
void PutMove(TZeiSeriesWriter& w, double x, double y) { w.pos += PutZeiPoint(w.At(), kZeiPoint, x, y, kZeiPenUp); }

// A pen-up move to (x, y) that a new stroke starts from at height 0.
void PutStrokeStart(TZeiSeriesWriter& w, double x, double y) {
  PutMove(w, x, y);
  w.rx = x;
  w.ry = y;
  w.rz = 0;
}

// Puts one record as an element, draws the preview for lines and moves the running position on.
// Besides the hard limit below there are two soft ones: at 41000 bytes a contour start already
// opens the next file, so that no stroke is cut, while a line point still goes into this one.
void HandleRecord(TZeiSeriesWriter& w, const TVectorRecord& r) {
  // Whatever the record, an element never runs past the data area: the
  // series goes on in the next file from the running position.
  if (w.pos + kSeriesElementRoom > kZeiDataArea) {
    StartNextZeiSeriesFile(w);
    if (w.error != 0) return;
    PutMove(w, w.rx, w.ry);
    // The move reopens at height 0, so a vertical stroke brings the pen back to the running
    // height. The scratch z takes the result and w.rz keeps its value.
    if (w.rz != 0.0) {
      double z = 0;
      w.pos += PutZei3DStroke(w.At(), 0, 0, w.rz, w.rx, w.ry, z);
    }
    // inCurve stays set across the files, so the record that ends the curve is still taken as its
    // end.
    if (w.inCurve) w.pos += PutZeiCurveStart(w.At());
  }
  switch (r.type) {
    case kRecLinePoint:
      LineOrDotToWorldPoint(r.x, r.y);
      w.pos += PutZeiPoint(w.At(), kZeiPoint, r.x, r.y, kZeiPenDown);
      w.rx = r.x;
      w.ry = r.y;
      w.rz = w.depthLevel;
      // The line is already in the full file, so the next one opens with a move to the line's end
      // point.
      if (w.pos > kZeiSeriesNextFile) {
        StartNextZeiSeriesFile(w);
        if (w.error == 0) PutMove(w, r.x, r.y);
      }
      break;
    case kRecContourStart:
    case kRecAltContourStart:
      MoveToWorldPoint(r.x, r.y);
      if (w.pos >= kZeiSeriesMoveLimit) {
        StartNextZeiSeriesFile(w);
        if (w.error != 0) break;
      }
      PutStrokeStart(w, r.x, r.y);
      break;
    case kRec3DPoint: {
      // With a tool feed of y -2 and z 5 the level is 3 and the offset 5. A point of z -1 after a
      // line point then lies at 4 and is stored as a rise of 1.
      const double z = double(r.z) + w.depthOffset;
      LineOrDotToWorldPoint(r.x, r.y);
      w.pos += PutZei3DStroke(w.At(), r.x - w.rx, r.y - w.ry, z - w.rz, w.rx, w.ry, w.rz);
      if (w.pos > kZeiSeriesNextFile) {
        StartNextZeiSeriesFile(w);
        if (w.error != 0) break;
        PutStrokeStart(w, r.x, r.y);
        // PutStrokeStart has set the height to 0, so the whole z is the difference to store.
        w.pos += PutZei3DStroke(w.At(), 0, 0, z, w.rx, w.ry, w.rz);
      }
      break;
    }
    // The record holds radius, start angle and sweep in radians; the element takes degrees. The
    // centre is found back from the current point: at (10, 0) with radius 10, start 0 and a
    // quarter turn it is (0, 0), and the arc ends at (0, 10). The preview only moves to that end.
    case kRecArc: {
      w.pos += PutZeiArc(w.At(), r.x, r.y / kDegree, r.z / kDegree);
      const double cx = w.rx - r.x * std::cos(double(r.y)), cy = w.ry - r.x * std::sin(double(r.y));
      w.rx = cx + r.x * std::cos(double(r.y) + r.z);
      w.ry = cy + r.x * std::sin(double(r.y) + r.z);
      MoveToWorldPoint(float(w.rx), float(w.ry));
      break;
    }
    // One record type both opens and closes a curve, and inCurve tells which. The start mark goes
    // before the first point and the end mark after the last.
    case kRecSplineStartEnd:
      if (!w.inCurve) {
        w.pos += PutZeiCurveStart(w.At());
        w.pos += PutZeiPoint(w.At(), kZeiPoint, r.x, r.y, kZeiPenDown);
      } else {
        w.pos += PutZeiPoint(w.At(), kZeiPoint, r.x, r.y, kZeiPenDown);
        w.pos += PutZeiCurveEnd(w.At());
      }
      w.inCurve = !w.inCurve;
      break;
    case kRecSplinePoint:
      w.pos += PutZeiPoint(w.At(), kZeiPoint, r.x, r.y, kZeiPenDown);
      break;
    // Sets the heights for the points that follow, then shares the mark below, which record 129
    // writes without touching them.
    case kRecToolFeed:
      w.depthOffset = r.z;
      w.depthLevel = double(r.y) + r.z;
      [[fallthrough]];
    case 129:
      // The byte keeps the low 8 bits of the rounded x.
      w.pos += PutZeiToolMark(w.At(), uint8_t(int64_t(std::nearbyint(std::clamp(double(r.x), -1e9, 1e9))) & 0xFF));
      break;
    default:
      break;
  }
}

}  // namespace

// The curves walked as lines less the three a ".ZEI" element holds: the arc
// from the current point (13) and the spline's points (17, 18).
bool IsCurveZeiCannotHold(uint8_t type) {
  return IsLineWalkRecordType(type) && type != kRecArc && type != kRecSplineStartEnd && type != kRecSplinePoint;
}

namespace {

bool HoldsCurveZeiCannotHold(const std::vector<TVectorRecord>& records) {
  return std::any_of(records.begin(), records.end(), [](const TVectorRecord& r) { return IsCurveZeiCannotHold(r.type); });
}

// When a record is a curve no element holds, every curve becomes the line
// points along it: left out, a circle would be lost and an arc cut as its
// chord. False when the work file could not be written or read.
bool TakeZeiCurvesAsLines(std::vector<TVectorRecord>& records) {
  // Without such a curve the records stay as they are, so arcs and splines still go out as
  // elements of their own.
  if (!HoldsCurveZeiCannotHold(records)) return true;
  TVectorArray lines;
  const bool ok = WriteVectorRecords(kZeiCurvesName, records.data(), records.size(), false) &&
                  LoadRecordsAsLines(kZeiCurvesName, lines);
  DeleteFileQuiet(kZeiCurvesName);
  if (!ok) return false;
  // The points are copied out before the loaded array is freed. max guards against a negative
  // count.
  records.assign(lines.records, lines.records + std::max(lines.count, 0));
  FreeRecordArray(lines);
  return true;
}

}  // namespace

// Works on a copy, as the curves may be replaced by lines. A failed conversion reports number 0
// and leaves the buffer alone; an error later on leaves the files already written in place.
void ExportRecordsAsZeiFiles(const std::vector<TVectorRecord>& given, const std::string& base, int& number,
                             int& error) {
  std::vector<TVectorRecord> records = given;
  if (!TakeZeiCurvesAsLines(records)) {
    number = 0;
    error = 1;
    return;
  }
  ResetZeiBuffer();
  TZeiSeriesWriter w;
  w.base = base;
  SetDrawColorAndMode(kZeiDrawCopyMode, kZeiPreviewColour);
  for (const TVectorRecord& r : records) {
    HandleRecord(w, r);
    if (w.error != 0) break;
  }
  // HandleRecord saves only the files that filled up; the rest is saved here. If no record gave an
  // element, no file is written and the number stays 1.
  if (w.error == 0 && w.pos > 0) WriteZeiSeriesFile(w);
  number = w.number;
  error = w.error;
  FreeZeiBuffer();
}

void ExportVectorFileAsZeiFiles(const std::string& sourceName, const std::string& base, int& number, int& error) {
  ExportRecordsAsZeiFiles(ReadGlyphRecords(sourceName), base, number, error);
}

// layer changes only when a layer record comes by, so a path without one keeps the caller's value.
// A tail without an end record is returned as well, and an empty path means the source is used up.
std::vector<TVectorRecord> ExtractNextPath(const std::vector<TVectorRecord>& source, size_t& position, int32_t& layer) {
  std::vector<TVectorRecord> path;
  while (position < source.size()) {
    const TVectorRecord& r = source[position++];
    path.push_back(r);
    if (r.type == kRecPathLayer) layer = std::min<int32_t>(GetRecordZInt(r), kMaxLayerNumber);
    if (r.type == kRecPathEnd) break;
  }
  return path;
}

// --- the exports -------------------------------------------------------------

namespace {

// Arcs fitted into a work file when the drawing is flat and the settings ask
// for it; the fitter snaps its source in place, so it gets a copy. False
// when the drawing could not be read whole (ErrorCode tells it).
bool FitArcsBeforeZeiExport(std::string& source) {
  // On success source is changed to the name of the fitted work file. True with source unchanged
  // means there was nothing to fit.
  const float tolerance = GetArcFitTolerance();
  if (!(tolerance > 0.0f) || CheckFileHas3DPoints(source)) return true;
  // The fitted file must not be written over the source it is read from, so a source of that very
  // name gets the other one.
  const std::string work = SameZeiName(source, kZeiFittedName) ? kZeiFittedOtherName : kZeiFittedName;
  const bool whole = FitArcsToCopyOfVectorFile(source, kZeiFitCopyName, work, 0, kTwoPi, tolerance,
                                               kArcFitLargestRadius);
  DeleteFileQuiet(kZeiFitCopyName);
  if (whole) source = work;
  return whole;
}

}  // namespace

void ExportZeiFiles(const std::string& sourceFile) {
  if (CountFileRecords(sourceFile) <= 1) return;
  FreeZeiBuffer();
  const std::string name = ChooseZeiFile(1);
  if (name.empty()) return;
  std::string source = sourceFile;
  // Curves no element holds go as line points first; the arc fitting may
  // then make arcs of them again.
  std::vector<TVectorRecord> records = ReadGlyphRecords(source);
  // The converted records go to a work file because the arc fitting below takes a file name, not
  // records.
  if (HoldsCurveZeiCannotHold(records)) {
    if (!TakeZeiCurvesAsLines(records) || !WriteVectorRecords(kZeiLinesName, records.data(), records.size(), false)) {
      DeleteFileQuiet(kZeiLinesName);
      return;  // nothing written: the file wrappers tell why
    }
    source = kZeiLinesName;
  }
  const bool fitted = FitArcsBeforeZeiExport(source);  // false: nothing written, the loop tells the read's failure
  if (fitted) {
    const std::string base = ZeiSeriesBase(name, kSeriesBaseChars);
    int number = 0, error = 0;
    ExportVectorFileAsZeiFiles(source, base, number, error);
    if (error == 0) ShowZeiStatus(ZeiSeriesFileName(base, number) + "  ");
  }
  // Removed whether or not the fitting succeeded, and also when no curve made it necessary.
  DeleteFileQuiet(kZeiLinesName);
}

// Writes each path as a series of its own. A path of layer 4 with the base "JOB" starts at
// "JOB501.ZEI".
void ExportZeiProject(const std::string& source) {
  if (CountFileRecords(source) <= kLeastProjectRecords) return;
  FreeZeiBuffer();
  const std::string name = ChooseZeiFile(1);
  if (name.empty()) return;
  const std::string base = ZeiSeriesBase(name, kProjectBaseChars);
  const std::vector<TVectorRecord> records = ReadGlyphRecords(source);
  size_t position = 0;
  int32_t layer = 0;
  for (;;) {
    const std::vector<TVectorRecord> path = ExtractNextPath(records, position, layer);
    // A path shorter than a header and its end record, the empty one after the last included, ends
    // the export; it is not skipped.
    if (path.size() < size_t(kLeastProjectRecords)) break;
    int number = 0, error = 0;
    const std::string passBase = base + ZeiProjectLetter(layer);
    ExportRecordsAsZeiFiles(path, passBase, number, error);
    if (error != 0) break;
    ShowZeiStatus(ZeiSeriesFileName(passBase, number));
  }
}

// --- the project import ------------------------------------------------------

namespace {

// The arc resolution is the low byte of the setting; a low byte of 0, as in 0x0200, is raised to
// 1.
TZeiPlacement InsertPlacement() {
  TZeiPlacement p;
  p.spanPoints = std::max(1, int(ArcResolutionWord & 0xFF));
  return p;
}

// The defaults come first, then the values that differ, then the header block, whose records are
// patched last. The extents and the record count stay open until ReadZeiProject has read the pass.
void BuildZeiPassHeader(int n, TToolPathHeader& header) {
  TToolRecord tool{};
  SetToolRecordDefaults(tool, GetCurrentLayerColour());
  const size_t length = std::strlen(kZeiProjectToolName);
  // The name is stored as a length byte followed by its characters, without a terminating zero.
  tool.name[0] = uint8_t(length);
  std::memcpy(tool.name + 1, kZeiProjectToolName, length);
  tool.plungeDepth = 0;
  tool.clearanceHeight = 0;
  tool.tipRadius = 0;
  tool.angle = 0;
  tool.shankRadius = 2.0f;
  tool.feedXY = 2.0f;
  tool.feedZ = 1.0f;
  tool.spindleSpeed = 0;
  tool.toolLifePath = 0;
  tool.changeStation = 1;
  tool.colorNumber = MapLayerToColorIndex(n);
  BuildToolHeaderBlock(n, tool, header, 0.0f);
  TVectorRecord* r = header.records;
  r[3].x = float(n);
  SetRecordZInt(r[3], n);
  SetRecordZInt(r[5], int32_t(GetColorNumberRgb(n % 16)));
  r[9].x = 0;
  r[11].z = float(n + 1);
}

}  // namespace

// Any file of a project leads to all its passes, since the last 7 characters are cut off:
// "JOBS01.ZEI" gives "JOB". True says that the name was right, even when no pass was found.
bool ReadZeiProject(const std::string& fileOfProject, const std::string& target) {
  if (!IsZeiProjectFileName(fileOfProject)) return false;
  const std::string base = fileOfProject.substr(0, fileOfProject.size() - 7);
  const TZeiPlacement placement = InsertPlacement();
  // Counts the passes found, not the letters tried: if only "S" and "5" exist, they get 0 and 1.
  int n = 0;
  for (const char* letter = kZeiImportPasses; *letter != '\0'; ++letter) {
    const std::string passBase = base + *letter;
    if (!FileExistsPlain(ZeiSeriesFileName(passBase, 1))) continue;
    TToolPathHeader header;
    BuildZeiPassHeader(n, header);
    std::vector<TVectorRecord> pass(header.records, header.records + kZeiPathHeaderRecords);
    for (int number = 1; number <= kZeiSeriesLastNumber; ++number) {
      const std::string file = ZeiSeriesFileName(passBase, number);
      // The first missing number ends the pass, so files after a gap are not read.
      if (!FileExistsPlain(file)) break;
      LoadZeiFile(file);
      ShowZeiStatus("Import " + file + "  ");
      SetDrawColorAndMode(kZeiDrawCopyMode, GetCurrentLayerColour());
      // Adds the glyph's records behind the header, so all files of the series end up in one path.
      RenderZeiGlyph(pass, kZeiSeriesLetterIndex, placement, true);
    }
    FreeZeiBuffer();
    // The header completed from what the pass holds.
    TExtentsPair e;
    ResetPointExtents(e);
    // Starts at 0, so a pass that lies wholly below 0 reports 0 as its highest point.
    float highestZ = 0;
    for (size_t k = kZeiPathHeaderRecords; k < pass.size(); ++k) {
      const TVectorRecord& r = pass[k];
      if (!IsContourPointType(r.type)) continue;
      e.minCorner.x = Lesser(e.minCorner.x, r.x);
      e.minCorner.y = Lesser(e.minCorner.y, r.y);
      e.maxCorner.x = Greater(e.maxCorner.x, r.x);
      e.maxCorner.y = Greater(e.maxCorner.y, r.y);
      highestZ = Greater(highestZ, r.z);
    }
    TVectorRecord* h = pass.data();
    h[0].x = e.minCorner.x;
    h[0].y = e.minCorner.y;
    // The one more is the end record added below: 12 header and 100 drawn records give 113.
    SetRecordZInt(h[0], int32_t(pass.size() + 1));
    h[1].x = e.maxCorner.x;
    h[1].y = e.maxCorner.y;
    h[1].z = e.minCorner.x;
    h[3].y = e.minCorner.y;
    h[10].y = highestZ;
    // push_back may move the records to new memory, so h must not be used from here on.
    pass.push_back(TVectorRecord{kRecPathEnd, 0, 0, 0});
    AppendZeiRecords(target, pass);
    ++n;
  }
  return true;
}

void ImportZeiProject(const std::string& target) {
  FreeZeiBuffer();
  const std::string name = ChooseZeiFile(0);
  if (name.empty()) return;
  // Tested before the window is cleared, so a refused name leaves the picture standing.
  if (!IsZeiProjectFileName(name)) {
    ShowMessageNumber(kMsgNotZeiProjectName);
    return;
  }
  ClearGraphicWindow();
  ReadZeiProject(name, target);
  RecountAllLayerRecords();
  ZoomToAll("", kZeiZoomAllKind);
}

// --- the character import ----------------------------------------------------

bool AppendZeiCharacter(int index, const std::string& target) {
  // Reads from the set now in the buffer, so LoadZeiFile must have run before. Without the glyph
  // nothing is appended.
  if (!ZeiHasGlyph(index)) return false;
  std::vector<TVectorRecord> records;
  RenderZeiGlyph(records, index, InsertPlacement(), true);
  return AppendZeiRecords(target, records);
}

void ImportZeiCharacter(const std::string& target) {
  FreeZeiBuffer();
  const std::string name = ChooseZeiFile(0);
  if (name.empty()) return;
  LoadZeiFile(name);
  uint16_t code = 'A';
  ChooseCharacter(kChooseLangCharacter, name, code);
  // A code below the chooser's first one has no index and ends the import with the drawing
  // unchanged.
  const int index = code >= kChooserFirstCode ? ZeiIndexOfCode(code) : -1;
  if (index < 0) return;
  SetDrawColorAndMode(kZeiDrawCopyMode, GetCurrentLayerColour());
  AppendZeiCharacter(index, target);
  RecountAllLayerRecords();
  ZoomToAll("", kZeiZoomAllKind);
}
