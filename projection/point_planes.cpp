// Three-point planes: records, point and text files, the plane worker and
// the distribution of the collected layers by change station.
//
// Sections: records and plane values; files; the worker; distribution.
#include "projection/point_planes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cctype>
#include <cstring>

#include "frame/line_split.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/arcs_to_points.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "ui/common_dialogs.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

namespace {

// Computes planes from three points with depths and moves them to and from binary and text tables.
// A plane is first solved as its depth changes across the layout, then turned into coefficients,
// with which ProjectFileOntoPlane rewrites a record file as 3D points and appends it to a target.
// SplitProjectionByStation cuts such a collected file into blocks and appends them to the path
// layers by station. The remaining functions choose the layer and point files of a project folder
// by their names.
constexpr double kPlaneDegrees = 3.14159265358979323846 / 180.0;
constexpr int16_t kPlaneWalkColour = 13;
constexpr int32_t kPlaneEscapeEvery = 20;
// Stations run from 0 to 15, and a block's station is the number of the path layer it goes to.
constexpr int32_t kStationLast = 15;
constexpr size_t kTextFieldStart = 8;   // 0-based column of the first key
constexpr size_t kTextFieldWidth = 11;  // key (2) + value (8) + gap (1)
constexpr size_t kTextValueWidth = 8;

// The depth travels as a separate argument, so z is 0 here, and the point's own type is replaced.
TVectorRecord PlanePointRecord(const TPointRecord& p) { return TVectorRecord{kRecLinePoint, p.x, p.y, 0}; }

}  // namespace

// --- records and plane values ------------------------------------------------------------------

bool ComputeThreePointPlane(TThreePointPlane& plane, const TExtentsPair& layout) {
  // Solves for the depth change over the full width and the full height of the layout. On failure,
  // or when a result is not finite, both changes are written as 0 with valid at 0, so no values of
  // an earlier plane remain.
  float changeX = 0, changeY = 0;
  const bool valid = InterpolateTriangleAcrossCell(PlanePointRecord(plane.point[0]), plane.depth[0],
                                                   PlanePointRecord(plane.point[1]), plane.depth[1],
                                                   PlanePointRecord(plane.point[2]), plane.depth[2], layout, changeX,
                                                   changeY) &&
                     std::isfinite(changeX) && std::isfinite(changeY);
  plane.changeX = valid ? changeX : 0;
  plane.changeY = valid ? changeY : 0;
  plane.valid = valid ? 1 : 0;
  return valid;
}

TPlaneCoefficients PlaneCoefficients(const TThreePointPlane& plane, const TExtentsPair& layout) {
  // Needs the changes from ComputeThreePointPlane for the same layout. With a width of 200 and
  // changeX 10, a is 0.05; for no slope in y and depth 3 at x = 40, c is 3 - 2 = 1. A layout
  // without width or height gets slope 0 on that axis instead of a division by zero.
  TPlaneCoefficients k;
  const double w = double(layout.maxCorner.x) - layout.minCorner.x;
  const double h = double(layout.maxCorner.y) - layout.minCorner.y;
  k.a = w != 0 ? plane.changeX / w : 0.0;
  k.b = h != 0 ? plane.changeY / h : 0.0;
  k.c = plane.depth[0] - (k.a * plane.point[0].x + k.b * plane.point[0].y);
  return k;
}

void SetPlaneByDirectionAndSlope(TThreePointPlane& plane, const TExtentsPair& layout, float direction, float slope) {
  direction = std::clamp(direction, -kDirectionLimit, kDirectionLimit);
  slope = std::clamp(slope, -kSlopeLimit, kSlopeLimit);
  const double a = direction * kPlaneDegrees, s = slope * kPlaneDegrees;
  // The slope angle is split into an x and a y part, and the tangent of each gives the fall along
  // its axis. Direction 0, slope 45 and x2 = 100 give depths 0, -100, -100, which the shift below
  // turns into 100, 0, 0. The changes are not computed here, so ComputeThreePointPlane has to
  // follow.
  const double sx = s * std::cos(a), sy = s * std::sin(a);
  const float x2 = layout.maxCorner.x, y2 = layout.maxCorner.y;
  plane.point[0] = TPointRecord{kRecLinePoint, 0, 0};
  plane.point[1] = TPointRecord{kRecLinePoint, x2, 0};
  plane.point[2] = TPointRecord{kRecLinePoint, x2, y2};
  plane.depth[0] = 0;
  plane.depth[1] = float(-std::tan(sx) * x2);
  plane.depth[2] = float(plane.depth[1] - std::tan(sy) * y2);
  // Raises the three depths together, which keeps the slope and brings the lowest of them to 0.
  const float lowest = std::min({plane.depth[0], plane.depth[1], plane.depth[2]});
  if (lowest < 0)
    for (int k = 0; k < 3; ++k) plane.depth[k] -= lowest;  // packed: no references into the record
}

// --- files -------------------------------------------------------------------------------------

int16_t ReadPlaneFileImage(const uint8_t* data, size_t size, TProjectionParams& p, const TExtentsPair& layout) {
  // Defaults come first, so a file shorter than the table leaves the remaining planes at their
  // defaults, and a refused one leaves the whole table there.
  SetLayerPlaneDefaults(p, layout);
  if (size > size_t(kPlaneFileBytes)) return kMsgPlaneFileBad;
  // An empty file is accepted and gives the defaults; the test keeps memcpy from being called with
  // a null pointer.
  if (size > 0) std::memcpy(p.LayerPlanes, data, size);
  return 0;
}

std::string FormatPointsText(const TProjectionParams& p, int32_t highest) {
  std::string text;
  highest = std::clamp(highest, 0, kLayerPlaneCount - 1);
  auto field = [](float v) {
    // A longer number is cut at the right to keep the columns fixed: "12345.678" becomes
    // "12345.67". ReadPointsLine finds its fields by column and would misread a shifted line.
    std::string s = FormatRealText(int(kTextValueWidth), 3, v);
    return s.size() > kTextValueWidth ? s.substr(0, kTextValueWidth) : s;
  };
  for (int32_t n = 0; n <= highest; ++n) {
    const TThreePointPlane plane = GetLayerPlane(p, n);
    for (int k = 0; k < 3; ++k) {
      std::string number = std::to_string(n);
      // Pads to two places, so the point name stands at column 4 and the keys at columns 8, 19 and
      // 30.
      if (number.size() < 2) number.insert(0, 2 - number.size(), ' ');
      text += "L" + number + " P" + char('1' + k) + ":";
      text += " X=" + field(plane.point[k].x) + " Y=" + field(plane.point[k].y) + " Z=" + field(plane.depth[k]);
      text += "\r\n";
    }
  }
  return text;
}

namespace {

bool ReadPlaneTextNumber(const std::string& field, double& value) {
  // A blank field counts as missing and not as 0, so clearing a value in the text keeps the stored
  // one.
  if (field.find_first_not_of(' ') == std::string::npos) return false;
  int16_t code = 0;
  const float v = ParseNumberExpression(field, code);
  if (code != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ReadPointsLine(const std::string& line, TProjectionParams& p) {
  // Six characters reach to the end of the point name. The letter before the layer number and the
  // characters between the fields are not checked.
  if (line.size() < 6) return false;
  double layerValue = 0;
  if (!ReadPlaneTextNumber(line.substr(1, 2), layerValue)) return false;
  const double layerRounded = std::trunc(layerValue);
  // The table holds layers 0 .. 50 only: other layer numbers are skipped.
  if (layerRounded != layerValue || layerRounded < 0 || layerRounded >= kLayerPlaneCount) return false;
  const int32_t layer = int32_t(layerRounded);
  const std::string name = line.substr(4, 2);
  if (name != "P1" && name != "P2" && name != "P3") return false;
  const int k = name[1] - '1';
  // Starts from the stored plane, so fields that are missing or unreadable keep their values.
  TThreePointPlane plane = GetLayerPlane(p, layer);
  for (int f = 0; f < 3; ++f) {
    const size_t at = kTextFieldStart + size_t(f) * kTextFieldWidth;
    if (at + 2 > line.size()) break;
    const std::string key = line.substr(at, 2);
    double value = 0;
    // A field that begins right at the line's end is still a legal substr and comes out empty,
    // hence blank and skipped.
    if (!ReadPlaneTextNumber(line.substr(at + 2, kTextValueWidth), value)) continue;
    // The key decides where the value goes, not the column: "Z=" in the first field sets the
    // depth.
    if (key == "X=") plane.point[k].x = float(value);
    else if (key == "Y=") plane.point[k].y = float(value);
    else if (key == "Z=") plane.depth[k] = float(value);
  }
  // The changes and the valid flag are still those of the old points; the plane must be recomputed
  // before use.
  PutLayerPlane(p, layer, plane);
  return true;
}

}  // namespace

// Returns the number of lines taken; other lines are passed over without an error.
int32_t ReadPointsText(const std::string& text, TProjectionParams& p) {
  int32_t taken = 0;
  for (const std::string& line : SplitTextLines(text))
    if (ReadPointsLine(line, p)) ++taken;
  return taken;
}

// --- the worker --------------------------------------------------------------------------------

bool ProjectFileOntoPlane(const std::string& source, const std::string& target, float depth, TPlaneWalk& walk) {
  // An earlier abort counts as success, so the caller doesn't report the user's Esc as a file
  // error.
  if (walk.aborted) return true;
  std::vector<TVectorRecord> in;
  if (!ReadVectorRecords(source, -1, in)) return false;
  // Arcs and curves go onto the plane along the points they are drawn with:
  // their depth changes along them, and an arc record holds no point.
  if (HoldsCurveRecords(in)) in = DrawingRecordsAsLines(in);
  std::vector<TVectorRecord> out;
  out.reserve(in.size() + 16);
  SetDrawColorAndMode(kCopyMode, kPlaneWalkColour);
  // Depth given to line points until a kRecToolFeed record changes it.
  float current = depth;
  TVectorRecord previous{kRecContourStart, 0, 0, 0};
  // A contour start is held back until its first point arrives, so a contour without points writes
  // nothing. Starting as pending lets a file that begins with a point start its contour at 0,0.
  bool startPending = true;
  auto put3D = [&](float x, float y, double z) {
    const float d = float(z);
    out.push_back(TVectorRecord{kRec3DPoint, x, y, d});
    if (d < walk.negativeBelow) walk.negative = true;
    walk.smallest = std::min(walk.smallest, d);
    walk.largest = std::max(walk.largest, d);
  };
  for (size_t i = 0; i < in.size(); ++i) {
    TVectorRecord r = in[i];
    switch (r.type) {
      case kRecMinCorner:
        // A new block begins here, so the header's block has to be ended first. A corner in the
        // very first record does not close it.
        if (walk.closeHeader && i != 0) {
          out.push_back(TVectorRecord{kRecPathEnd, 0, 0, 0});
          walk.closeHeader = false;
        }
        out.push_back(r);
        break;
      case kRecLinePoint:
      case kRec3DPoint: {
        const bool linePoint = r.type == kRecLinePoint;
        // Line points have no depth of their own and take the current one, while 3D points keep
        // theirs; the plane's depth is added to either.
        if (linePoint) r.z = current;
        if (startPending) {
          MoveToWorldPoint(previous.x, previous.y);
          out.push_back(TVectorRecord{kRecContourStart, previous.x, previous.y, 0});
          startPending = false;
          // The start itself needs a 3D point when a line leaves it. With depth 2 and a plane
          // rising 0.1 per unit, a line from 0,0 to 10,0 gives the points (0, 0, 2) and (10, 0,
          // 3). A 3D point elsewhere gives no depth for the start, so none is written there.
          if (linePoint || (r.x == previous.x && r.y == previous.y)) {
            previous.z = r.z;
            put3D(previous.x, previous.y, PlaneDepthAt(walk.plane, previous.x, previous.y) + previous.z);
          }
        }
        put3D(r.x, r.y, PlaneDepthAt(walk.plane, r.x, r.y) + r.z);
        LineToWorldPoint(r.x, r.y);
        break;
      }
      case kRecContourStart:
        startPending = true;
        break;
      case kRecTool6:
        r.x = walk.pathKind;
        out.push_back(r);
        break;
      case kRecToolFeed:
        current = r.y;
        out.push_back(r);
        break;
      default:
        out.push_back(r);
        break;
    }
    // For a contour start this keeps the coordinates from which the next point begins its contour.
    previous = r;
    if (i % kPlaneEscapeEvery == 0 && CheckEscapeAbort() != 0) {
      // The records converted so far are still written below, and the flag makes later calls with
      // this walk return at once.
      walk.aborted = true;
      break;
    }
  }
  // Closes the header if no later block did so, also after an abort or for an empty source.
  if (walk.closeHeader) {
    out.push_back(TVectorRecord{kRecPathEnd, 0, 0, 0});
    walk.closeHeader = false;
  }
  return WriteVectorRecords(target, out.data(), out.size(), true);
}

// --- distribution ------------------------------------------------------------------------------

std::vector<TStationBlock> FindStationBlocks(std::vector<TVectorRecord>& records) {
  std::vector<TStationBlock> blocks;
  bool open = false;
  TStationBlock current;
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    if (r.type == kRecMinCorner) {
      open = true;
      current = TStationBlock{int64_t(i), int64_t(i), 0};
    } else if (r.type == kRecTool8 && open) {
      // Rounded and limited to 0 to 15: 3.6 gives 4, 20 gives 15, and a value that is not finite
      // gives 0. The last such record in a block decides, and a block without one goes to station
      // 0.
      const double z = std::isfinite(r.z) ? std::round(double(r.z)) : 0.0;
      current.station = int32_t(std::clamp(z, 0.0, double(kStationLast)));
    } else if (r.type == kRecPathEnd && open) {
      current.last = int64_t(i);
      // The first record's z receives the block's length in records: from 10 to 14 this is 5.
      records[size_t(current.first)].z = float(current.last - current.first + 1);
      blocks.push_back(current);
      open = false;
    }
  }
  return blocks;
}

bool SplitProjectionByStation(const std::string& collected,
                              const std::function<void(const TVectorRecord*, size_t)>& shown) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(collected, -1, records)) return false;
  std::vector<TStationBlock> blocks = FindStationBlocks(records);
  // Writes the block lengths back into the collected file before anything is distributed.
  if (!WriteVectorRecords(collected, records.data(), records.size(), false)) return false;
  // Stable, so blocks of one station keep the order in which they were collected.
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const TStationBlock& a, const TStationBlock& b) { return a.station < b.station; });
  for (const TStationBlock& b : blocks) {
    assert(b.first >= 0 && b.last >= b.first && size_t(b.last) < records.size());
    // Blocks are appended, so the caller must have removed the old path layers beforehand, or both
    // results would be mixed.
    if (!WriteVectorRecords(BuildPLayerFileName(b.station), records.data() + b.first, size_t(b.last - b.first + 1),
                            true))
      return false;
    if (shown) shown(records.data() + b.first, size_t(b.last - b.first + 1));
    // Esc returns false as a failed write does, and the blocks already distributed stay in their
    // layers.
    if (CheckEscapeAbort() != 0) return false;
  }
  return true;
}

// --- a folder of layer files ------------------------------------------------------------------

namespace {
std::string UpperProjectName(std::string name) {
  // The cast matters for letters such as umlauts: toupper is undefined for negative char values.
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::vector<std::string> SortedByUpperName(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return UpperProjectName(a) < UpperProjectName(b);
  });
  return names;
}
}  // namespace

std::vector<std::string> SelectLayerProjectFiles(const std::vector<std::string>& names) {
  std::vector<std::string> chosen;
  for (const std::string& name : names) {
    // The limit counts in the order of the given list, before sorting.
    if (chosen.size() >= kLayerProjectFilesMax) break;
    if (UpperProjectName(name).find(".LG1") != std::string::npos) chosen.push_back(name);
  }
  return SortedByUpperName(chosen);
}

bool LayerOfProjectFile(const std::string& name, int32_t& layer) {
  // The number must fill the first two characters, with blanks allowed in front: "07a.LG1" and "
  // 7a.LG1" give 7, while "7.LG1" is refused because of its point. `layer` is written only on
  // success.
  const std::string head = name.substr(0, 2);
  size_t i = 0;
  while (i < head.size() && head[i] == ' ') ++i;
  if (i == head.size()) return false;
  int32_t value = 0;
  for (; i < head.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(head[i]))) return false;
    value = value * 10 + (head[i] - '0');
  }
  // Two digits reach 99, but the plane table ends earlier.
  if (value > kLayerPlaneCount - 1) return false;
  layer = value;
  return true;
}

std::string FirstPointFileName(const std::vector<std::string>& names) {
  // Sorted first, so the choice among several point files does not depend on the order of the
  // folder listing. The name must end in the extension and have something before it, and it is
  // returned in its own spelling.
  for (const std::string& name : SortedByUpperName(names)) {
    const std::string upper = UpperProjectName(name);
    if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".PSP") == 0) return name;
  }
  return "";
}
