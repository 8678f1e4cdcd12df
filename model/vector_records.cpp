// Vector records, vector files and point files.
#include "model/vector_records.h"
#include "frame/file_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/math_constants.h"
#include "frame/quiet_files.h"

// Provides the groundwork for packed 13-byte vector records and their 9-byte point form: access to
// single records, mapping and turning, loading and writing of whole files, conversion between the
// two sizes, and extents. Loading and writing exist in a checked and a quiet manner, which share
// the workers LoadWholeFile and WriteWholeFile. A TVectorArray owns its records, so whoever loads
// one must free it. The functions that take extents from a file load it, look at its points of
// types 10 to 12 and free the array again. The view extent starts as the unit square.
TExtentsPair CurrentViewExtent = {{1, 0.0f, 0.0f}, {5, 1.0f, 1.0f}};

namespace {

constexpr int32_t kConvertBlockRecords = 2000;  // 26013 / 18009-byte buffers hold 2001

double NormaliseAngle(double angle) {
  // The remainder keeps the sign of the angle, so a negative one is lifted by a full turn: -0.5
  // becomes about 5.78.
  double a = std::fmod(angle, kTwoPi);
  if (a < 0.0) a += kTwoPi;
  return a;
}

// The extension comes with its dot, as the comparisons in GetRecordFileKind expect. Only the
// letters a to z are raised.
std::string UpperExtension(const std::string& name) {
  std::string extension;
  ExtractFileNamePart(name, 'E', extension);
  for (char& c : extension)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return extension;
}

// Record counts and file lengths are checked before the records are trusted.
bool OpenWholeRecordFile(plat::TPasFile& file, const std::string& name, bool quiet, int32_t& count) {
  // On true the file is left open and the caller must close it; count is then its length in
  // records.
  count = 0;
  if (quiet) {
    if (!FileExistsPlain(name)) return false;
    plat::Assign(file, name);
    ResetFileQuiet(file, kVectorRecordSize, 0);
    if (file.state < plat::kFileInput) return false;
    count = static_cast<int32_t>(std::min<int64_t>(plat::FileSize(file), INT32_MAX));
  } else {
    AssignFileChecked(file, name);
    ResetFileChecked(file, kVectorRecordSize, 0);
    if (file.state < plat::kFileInput) return false;
    count = GetFileSizeChecked(file);
  }
  return true;
}

// Quiet: the file opened with one look at its name, its length checked as
// the open found it.
bool OpenWholeRecordFileQuiet(plat::TPasFile& file, const std::string& name, int32_t& count, bool& whole) {
  count = 0;
  whole = false;
  plat::Assign(file, name);
  int64_t bytes = -1;
  if (!OpenExistingToReadQuiet(file, kVectorRecordSize, bytes)) return false;
  // Whole records only: 40 bytes give 3 records with one byte over, so whole becomes false below
  // and the error is set. An empty file counts as whole.
  count = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(bytes, 0) / kVectorRecordSize, INT32_MAX));
  whole = bytes <= 0 || bytes % kVectorRecordSize == 0;
  if (!whole) ErrorCode = 1010;
  return true;
}

void LoadWholeFile(const std::string& name, TVectorArray& array, bool quiet) {
  // Freed before anything can fail, so that each early return leaves an empty array and not the
  // former content. The array must therefore come in either empty or owning its records.
  FreeVectorBuffer(array);
  plat::TPasFile file;
  int32_t count = 0;
  bool whole = false;
  if (quiet) {
    if (!OpenWholeRecordFileQuiet(file, name, count, whole)) return;
  } else {
    if (!OpenWholeRecordFile(file, name, quiet, count)) return;
    whole = CheckRecordFileLength(name, kVectorRecordSize, !quiet);
  }
  // A wrong length, an empty file and a lack of memory all skip the read and leave the array
  // empty.
  if (whole && count > 0 && AllocVectorBuffer(array, count)) {
    int32_t read = 0;
    if (quiet) {
      uint32_t done = 0;
      BlockReadQuiet(file, array.records, static_cast<uint32_t>(count), done);
      read = static_cast<int32_t>(done);
    } else {
      // A read that comes short of what the open found is the read's
      // failure, told with its cause and file as a failing one is.
      RanWithoutError([&] {
        read = ReadBlockLongChecked(file, array.records, count);
        if (read != count && ErrorCode == 0) FailShortRead(file);
      });
    }
    if (read != count) {
      FreeVectorBuffer(array);  // never a partly filled array
      ErrorCode = 1011;
    }
  }
  if (quiet) CloseFileQuiet(file);
  else CloseFileChecked(file);
}

void WriteWholeFile(const std::string& name, const TVectorArray& array, bool quiet, bool append) {
  plat::TPasFile file;
  // An array without records still creates or empties the target when not appending.
  const int32_t count = array.records != nullptr ? std::max(array.count, 0) : 0;
  if (quiet) {
    plat::Assign(file, name);
    if (append) ResetFileQuiet(file, kVectorRecordSize, 2);
    else RewriteFileQuiet(file, kVectorRecordSize);
  } else {
    AssignFileChecked(file, name);
    if (append) ResetFileChecked(file, kVectorRecordSize, 2);
    else RewriteFileChecked(file, kVectorRecordSize);
  }
  // The file could not be opened, so there is nothing to close.
  if (file.state < plat::kFileInput) return;
  // The position counts in records, as the file was opened with the record size.
  if (append) plat::Seek(file, plat::FileSize(file));
  if (count > 0) {
    if (quiet) {
      uint32_t done = 0;
      BlockWriteQuiet(file, array.records, static_cast<uint32_t>(count), done);
    } else if (WriteBlockLongChecked(file, array.records, count) != count && ErrorCode == 0) {
      FailShortWrite(file);  // a full disk: no success is reported for a part of the records
    }
  }
  // Ends the file right behind the last record written.
  if (append) plat::Truncate(file);
  if (quiet) CloseFileQuiet(file);
  else CloseFileChecked(file);
}

// Block-wise conversion between the record sizes (13 -> 9 drops z, 9 -> 13 sets z 0).
void ConvertRecordFile(const std::string& source, const std::string& target, bool append, uint32_t fromSize,
                       uint32_t toSize) {
  // A missing source leaves the target untouched, even when it would have been overwritten.
  if (!FileExistsPlain(source)) return;
  plat::TPasFile in, out;
  plat::Assign(in, source);
  ResetFileQuiet(in, fromSize, 0);
  if (in.state < plat::kFileInput) return;
  CheckRecordFileLength(source, fromSize, false);
  // Ends at the source's length as found now (a target that is the source
  // cannot make the copy endless).
  int64_t remaining = plat::FileSize(in);
  plat::Assign(out, target);
  if (append) {
    ResetFileQuiet(out, toSize, 2);
    if (out.state >= plat::kFileInput) plat::Seek(out, plat::FileSize(out));
  } else {
    RewriteFileQuiet(out, toSize);
  }
  // The source is already open at this point and has to be closed on this way out too.
  if (out.state < plat::kFileInput) {
    CloseFileQuiet(in);
    return;
  }
  std::vector<uint8_t> from(static_cast<size_t>(kConvertBlockRecords + 1) * fromSize);
  std::vector<uint8_t> to(static_cast<size_t>(kConvertBlockRecords + 1) * toSize, 0);
  for (;;) {
    const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(kConvertBlockRecords, remaining));
    uint32_t read = 0, written = 0;
    if (want > 0) BlockReadQuiet(in, from.data(), want, read);
    for (uint32_t i = 0; i < read; ++i) {
      // Cleared for each record: a 9-byte point fills only type, x and y, and z has to stay 0.
      TVectorRecord record{};
      std::memcpy(&record, &from[i * fromSize], fromSize);
      // The first toSize bytes are enough, because both forms begin with the same type, x and y.
      std::memcpy(&to[i * toSize], &record, toSize);
    }
    if (read > 0) BlockWriteQuiet(out, to.data(), read, written);
    remaining -= read;
    // A short block, a short write or the end of the counted length stops the loop. A source of
    // 4500 records goes over as 2000, 2000 and 500.
    if (read < static_cast<uint32_t>(kConvertBlockRecords) || written != read || remaining <= 0) break;
  }
  CloseFileQuiet(out);
  CloseFileQuiet(in);
}

void WidenExtents(TExtentsPair& pair, float x, float y) {
  pair.minCorner.x = Lesser(pair.minCorner.x, x);
  pair.minCorner.y = Lesser(pair.minCorner.y, y);
  pair.maxCorner.x = Greater(pair.maxCorner.x, x);
  pair.maxCorner.y = Greater(pair.maxCorner.y, y);
}

// Relies on the three point types being consecutive numbers.
bool IsPointType10To12(uint8_t type) { return type >= kRecLinePoint && type <= kRec3DPoint; }

}  // namespace

// --- single records -------------------------------------------------------------------

void ZeroVectorRecord(TVectorRecord& record) { std::memset(&record, 0, sizeof record); }

int32_t GetRecordZInt(const TVectorRecord& record) {
  // Copies the bits instead of converting: a 32-bit integer has more digits than a float can hold,
  // and a cast of the pointer would break the aliasing rules.
  int32_t value;
  std::memcpy(&value, &record.z, 4);
  return value;
}

void SetRecordZInt(TVectorRecord& record, int32_t value) { std::memcpy(&record.z, &value, 4); }

bool IsPenUpPoint(const TVectorRecord& record) { return record.type == kRecLinePoint && record.z <= kPenUpZ; }

// Takes all ten characters of each record and cuts at the first zero, without looking at the
// length bytes. Blank padding stays in the result.
std::string JoinToolNameRecords(const TVectorRecord& name1, const TVectorRecord& name2) {
  std::string name;
  for (const TVectorRecord* record : {&name1, &name2}) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
    for (int i = 0; i < 10; ++i) name.push_back(static_cast<char>(bytes[2 + i]));
  }
  const size_t zero = name.find('\0');
  return zero == std::string::npos ? name : name.substr(0, zero);
}

std::string GetNameRecordPiece(const TVectorRecord& record) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
  // The length byte may count the closing zero as well, as with 11 for ten characters, so it is
  // capped at 10.
  const size_t length = std::min<size_t>(bytes[1], 10);
  return std::string(reinterpret_cast<const char*>(bytes + 2), length);
}

// The list decides which records are moved by mapping and turning; a type left out keeps its x and
// y as plain values.
bool IsPositionRecordType(uint8_t type) {
  switch (type) {
    case kRecLinePoint: case kRecContourStart: case kRec3DPoint: case kRecBezierControl1:
    case kRecBezierControl2: case kRecBezierEnd: case kRecSplinePoint: case kRecArcCentre:
    case kRecCurveListPoint: case kRecCurvePieceEnd: case kRecAltContourStart:
      return true;
    default:
      return false;
  }
}

void MapRecordAxes(TVectorRecord& record, double ax, double bx, double ay, double by) {
  // Only one negative scale mirrors. Two of them amount to a half turn, which keeps the direction
  // of arcs.
  const bool mirrors = ax * ay < 0.0;
  // The mark that opens or closes a curve through points holds the point
  // its end direction is taken from: it moves as a position.
  if (IsPositionRecordType(record.type) || record.type == kRecSplineStartEnd) {
    record.x = static_cast<float>(ax * record.x + bx);
    record.y = static_cast<float>(ay * record.y + by);
    // A mirrored arc runs the other way round, so the direction 1 becomes 0 and 0 becomes 1, and
    // any other value changes its sign.
    if (record.type == kRecArcCentre && mirrors) {
      // Direction form (1 counter-clockwise, 0 clockwise) or a signed sweep.
      if (record.z == 1.0f) record.z = 0.0f;
      else if (record.z == 0.0f) record.z = 1.0f;
      else record.z = -record.z;
    }
    // Position records end here; the types below hold radii and angles, to which the offsets bx
    // and by do not apply.
    return;
  }
  switch (record.type) {
    case kRecArc: {
      const double start = record.y;
      // A circle stays a circle, so unequal scales are replaced by their geometric mean: 2 and 8
      // give a factor of 4. With scales of equal size the result is exact.
      record.x = static_cast<float>(record.x * std::sqrt(std::fabs(ax * ay)));
      // The start direction is mapped as a vector and turned back into an angle. Mirroring x with
      // ax = -1 and ay = 1 takes a start of 0 to pi.
      record.y = static_cast<float>(NormaliseAngle(std::atan2(ay * std::sin(start), ax * std::cos(start))));
      if (mirrors) record.z = -record.z;
      break;
    }
    case kRecEllipseRadii:
      // Radii take the size of the scale only; a mirroring shows in the start angle and sweep of
      // the elliptic arc instead.
      record.x = static_cast<float>(record.x * std::fabs(ax));
      record.y = static_cast<float>(record.y * std::fabs(ay));
      break;
    case kRecEllipticArc: {
      const double start = record.x;
      // Only the signs count here. The start is the ellipse's parameter, and the scaling itself
      // already went into the radii.
      const double sx = ax < 0.0 ? -1.0 : 1.0, sy = ay < 0.0 ? -1.0 : 1.0;
      record.x = static_cast<float>(NormaliseAngle(std::atan2(sy * std::sin(start), sx * std::cos(start))));
      if (mirrors) record.y = -record.y;
      break;
    }
    default:
      break;
  }
}

// Gives 0 to 3 for an angle that is a whole number of quarter turns within the tolerance, and -1
// for all others.
int64_t CountQuarterTurns(double angle) {
  const double quarters = angle / (kTwoPi / 4.0);
  // Rejects what is not finite and keeps the conversion to a 64-bit integer below within its
  // range.
  if (!std::isfinite(quarters) || std::fabs(quarters) > 1.0e12) return -1;
  const double whole = std::nearbyint(quarters);
  if (std::fabs(quarters - whole) > kQuarterTurnTolerance) return -1;
  const int64_t n = static_cast<int64_t>(whole) % 4;
  // The remainder of a negative number is negative: a quarter turn clockwise gives -1, which
  // becomes 3.
  return n < 0 ? n + 4 : n;
}

bool HoldsUnequalEllipse(const TVectorRecord* records, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    // The sizes are compared exactly and the signs ignored. Such an ellipse can be turned in its
    // records only by quarter turns, since the radii lie along the axes.
    if (r.type == kRecEllipseRadii && std::fabs(r.x) != std::fabs(r.y)) return true;
  }
  return false;
}

void RotateRecordAbout(TVectorRecord& record, double cx, double cy, double angle) {
  if (IsPositionRecordType(record.type) || record.type == kRecSplineStartEnd) {
    const double dx = record.x - cx, dy = record.y - cy;
    // Goes through distance and direction from the centre; a point on the centre has distance 0
    // and stays there.
    const double r = std::hypot(dx, dy);
    const double a = std::atan2(dy, dx) + angle;
    record.x = static_cast<float>(cx + r * std::cos(a));
    record.y = static_cast<float>(cy + r * std::sin(a));
  } else if (record.type == kRecArc) {
    // Only the start angle turns; radius and sweep do not depend on the position of the arc.
    record.y = static_cast<float>(NormaliseAngle(record.y + angle));
  } else if (record.type == kRecEllipticArc) {
    // The start angle is the ellipse's parameter: under a quarter turn (or on
    // equal radii) it turns by the angle itself.
    record.x = static_cast<float>(NormaliseAngle(record.x + angle));
  } else if (record.type == kRecEllipseRadii && CountQuarterTurns(angle) % 2 == 1) {
    // An odd quarter turn exchanges the axes. With radii 4 and 2 and start 0 the arc begins at (4,
    // 0); after a quarter turn radii 2 and 4 with a start of pi / 2 begin it at (0, 4).
    const float x = record.x;
    record.x = record.y;
    record.y = x;
  }
}

// --- record arrays ---------------------------------------------------------------------------

bool AllocVectorBuffer(TVectorArray& array, int32_t count) {
  FreeVectorBuffer(array);
  // Zero records is a success with a null pointer, a negative count a failure; in both cases the
  // old records are gone.
  if (count <= 0) return count == 0;
  // A lack of memory gives null and the result false, with the array left empty.
  array.records = new (std::nothrow) TVectorRecord[static_cast<size_t>(count)];
  if (array.records == nullptr) return false;
  array.count = count;
  array.capacity = count;
  return true;
}

bool AllocRecordArray(TVectorArray& array, int32_t count) { return AllocVectorBuffer(array, count); }

void FreeVectorBuffer(TVectorArray& array) {
  // Deleting null does nothing, so freeing an empty array again is harmless.
  delete[] array.records;
  array.records = nullptr;
  array.count = 0;
  array.capacity = 0;
}

void FreeRecordArray(TVectorArray& array) { FreeVectorBuffer(array); }

bool LoadVectorFileToBuffer(const std::string& name, TVectorArray& array) {
  // The result is the error state of the run, so an empty file loads as a success with no records.
  return RanWithoutError([&] { LoadWholeFile(name, array, false); });
}
// Gives no result: a failed load and an empty file both leave an empty array. LoadRecordArrayWhole
// tells them apart.
void LoadRecordArray(const std::string& name, TVectorArray& array) { LoadWholeFile(name, array, true); }

bool LoadRecordArrayWhole(const std::string& name, TVectorArray& array) {
  // The size is taken on its own, because the quiet load does not tell why an array is empty.
  // Bytes in the file but no records in the array means the load failed.
  const int64_t bytes = GetFileByteSizeQuiet(name);
  LoadRecordArray(name, array);
  if (bytes > 0 && array.count == 0) {
    FreeRecordArray(array);
    return false;
  }
  return true;
}

bool WriteVectorBufferToFile(const std::string& name, const TVectorArray& array) {
  return RanWithoutError([&] { WriteWholeFile(name, array, false, false); });
}
void WriteRecordArrayToFile(const std::string& name, const TVectorArray& array) {
  WriteWholeFile(name, array, true, false);
}
void AppendVectorBufferToFile(const std::string& name, const TVectorArray& array) {
  WriteWholeFile(name, array, false, true);
}
void AppendRecordArrayToFile(const std::string& name, const TVectorArray& array) {
  WriteWholeFile(name, array, true, true);
}

// --- files and conversions -----------------------------------------------------------------------

int GetRecordFileKind(const std::string& name) {
  const std::string extension = UpperExtension(name);
  // The extension alone decides, not the content: 0 stands for 13-byte vector records, 1 for
  // 9-byte point records and 2 for neither.
  if (extension == ".LG1" || extension == ".TMP") return 0;
  if (extension == ".H2R" || extension == ".PLI") return 1;
  return 2;
}

int32_t CountVectorRecordsQuiet(const std::string& name) {
  if (!FileExistsPlain(name)) return 0;
  plat::TPasFile file;
  plat::Assign(file, name);
  ResetFileQuiet(file, kVectorRecordSize, 0);
  if (file.state < plat::kFileInput) return 0;
  // Counted in records of 13 bytes, the size the file was opened with. A missing or unreadable
  // file gives 0 like an empty one.
  const int64_t count = plat::FileSize(file);
  CloseFileQuiet(file);
  return static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX));
}

void ConvertPointFileToVectorFile(const std::string& source, const std::string& target, bool append) {
  ConvertRecordFile(source, target, append, kPointRecordSize, kVectorRecordSize);
}

void ConvertVectorFileToPointFile(const std::string& source, const std::string& target, bool append) {
  ConvertRecordFile(source, target, append, kVectorRecordSize, kPointRecordSize);
}

void CopyFileConvertingRecords(const std::string& source, const std::string& target, int overwrite) {
  const int sourceKind = GetRecordFileKind(source);
  const int targetKind = GetRecordFileKind(target);
  // Zero asks for appending; any other value replaces the target.
  const bool append = overwrite == 0;
  // Without a known record size on both sides nothing is copied; the target stays as it was and
  // QuietFileError is set.
  if (sourceKind == 2 || targetKind == 2) {
    QuietFileError = 1;
    return;
  }
  if (sourceKind == 0 && targetKind == 1) ConvertVectorFileToPointFile(source, target, append);
  else if (sourceKind == 1 && targetKind == 0) ConvertPointFileToVectorFile(source, target, append);
  else CopyFileBytes(source, target, append);
}

// --- extents ---------------------------------------------------------------------------------------

void ClearPointExtents(TExtentsPair& pair) {
  pair.minCorner = TPointRecord{kRecMinCorner, kEmptyExtentsMin, kEmptyExtentsMin};
  pair.maxCorner = TPointRecord{kRecMaxCorner, kEmptyExtentsMax, kEmptyExtentsMax};
}

void ClearVectorExtents(TVectorExtentsPair& pair) {
  pair.minCorner = TVectorRecord{kRecMinCorner, kEmptyExtentsMin, kEmptyExtentsMin, 0.0f};
  pair.maxCorner = TVectorRecord{kRecMaxCorner, kEmptyExtentsMax, kEmptyExtentsMax, 0.0f};
}

void GrowExtents(TExtentsPair& pair, float margin) {
  pair.minCorner.x -= margin;
  pair.minCorner.y -= margin;
  pair.maxCorner.x += margin;
  pair.maxCorner.y += margin;
}

void MergeExtents(const TExtentsPair& a, const TExtentsPair& b, TExtentsPair& out) {
  // Built aside so that out may be the same pair as a or b.
  TExtentsPair merged;
  merged.minCorner = TPointRecord{kRecMinCorner, Lesser(a.minCorner.x, b.minCorner.x),
                                  Lesser(a.minCorner.y, b.minCorner.y)};
  merged.maxCorner = TPointRecord{kRecMaxCorner, Greater(a.maxCorner.x, b.maxCorner.x),
                                  Greater(a.maxCorner.y, b.maxCorner.y)};
  out = merged;
}

void ComputeFileExtents(const std::string& name, TExtentsPair& pair) {
  // This is also the result when the file cannot be loaded or holds no point of types 10 to 12.
  ClearPointExtents(pair);
  TVectorArray array;
  LoadVectorFileToBuffer(name, array);
  for (int32_t i = 0; i < array.count; ++i)
    if (IsPointType10To12(array.records[i].type)) WidenExtents(pair, array.records[i].x, array.records[i].y);
  FreeVectorBuffer(array);
}

int AnyPointOutsideExtents(const std::string& name, const TExtentsPair& pair) {
  TVectorArray array;
  LoadVectorFileToBuffer(name, array);
  int outside = 0;
  // Stops at the first point outside. A file that cannot be loaded has no points to look at and
  // gives 0.
  for (int32_t i = 0; i < array.count && outside == 0; ++i) {
    const TVectorRecord& r = array.records[i];
    if (!IsPointType10To12(r.type)) continue;
    // A point exactly on the border counts as inside.
    if (r.x < pair.minCorner.x || r.x > pair.maxCorner.x || r.y < pair.minCorner.y || r.y > pair.maxCorner.y)
      outside = 1;
  }
  FreeVectorBuffer(array);
  return outside;
}

// --- record helpers -------------------------------------------------------------------

void ClearVectorRecord(TVectorRecord& record) { ZeroVectorRecord(record); }
void ResetVectorExtents(TVectorExtentsPair& pair) { ClearVectorExtents(pair); }
void ResetPointExtents(TExtentsPair& pair) { ClearPointExtents(pair); }

void PointToVectorRecord(TVectorRecord& vector, const TPointRecord& point) {
  vector.type = point.type;
  vector.x = point.x;
  vector.y = point.y;
  vector.z = 0.0f;
}

// --- tool path header ---------------------------------------------------------------------------------

bool IsToolPathFile(const std::string& name) {
  // The types that must follow each other without a gap; the records' values are not looked at.
  static const uint8_t kHeaderTypes[7] = {kRecMinCorner, kRecMaxCorner, kRecPathFactor, kRecPathLayer,
                                          kRecTool1,     kRecToolColour, kRecToolName1};
  if (!FileExistsPlain(name)) return false;
  plat::TPasFile file;
  plat::Assign(file, name);
  ResetFileQuiet(file, kVectorRecordSize, 0);
  if (file.state < plat::kFileInput) return false;
  // Twelve are enough: the latest start tried is record 5, after a lead record, and 5 + 7 = 12.
  TVectorRecord records[12];
  uint32_t read = 0;
  BlockReadQuiet(file, records, 12, read);
  CloseFileQuiet(file);
  // A lead record at the front may be skipped, which moves the five tried starts on by one.
  const uint32_t first = (read > 0 && records[0].type == kRecPathLead) ? 1 : 0;
  for (uint32_t start = first; start < first + 5; ++start) {
    // Later starts would need even more records than were read, so a short file ends the search
    // here.
    if (start + 7 > read) break;
    bool match = true;
    for (uint32_t k = 0; k < 7 && match; ++k) match = records[start + k].type == kHeaderTypes[k];
    if (match) return true;
  }
  return false;
}
