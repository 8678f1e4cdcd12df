// DXF faces into the current relief.
//
// Sections: reading the faces; scanning the faces; the import.
#include "exchange/dxf_face_import.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <vector>

#include "exchange/dxf_parser.h"
#include "frame/defaults.h"
#include "frame/import_report.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/relief_header.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/machining/mesh_relief_import.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/prompt_line.h"
#include "view/view_transform.h"

namespace {

// --- reading the faces ------------------------------------------------------------------------

constexpr uint32_t kFaceRecordsPerBlock = 4995;
// Four corners plus the first one repeated, so the outline closes by itself. The write block of
// 4995 records is 999 whole faces, which keeps a face from being split between two writes.
constexpr int kFaceRecords = 5;

// Packed record fields are passed by value, never bound to references.
float LowerFaceValue(float a, float b) { return b < a ? b : a; }
float HigherFaceValue(float a, float b) { return b > a ? b : a; }

// The whole text must be a number: "12.5x" fails because the parse stops before the end.
// from_chars refuses a leading plus, so one is skipped first; it does accept "inf" and "nan",
// which is why the finite test is needed.
bool IsDxfNumberText(const std::string& value, double& number) {
  const char* first = value.data();
  const char* last = value.data() + value.size();
  if (first < last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, number);
  return first < last && error == std::errc() && end == last && std::isfinite(number);
}

// The state carried from one group pair to the next while the file is read. box must be set before
// the first face is written, since WriteFace widens it through the pointer.
struct TFaceReader {
  plat::TPasFile file{};
  std::vector<TVectorRecord> buffer;
  TVectorExtentsPair* box = nullptr;
  bool inFace = false;
  float corner[4][3] = {};
  uint16_t given = 0;  // bit 3 x corner + axis of each value read
  int64_t faces = 0;
  int64_t bytes = 0;
  int64_t pairs = 0;
  bool writeFailed = false;
  // Faces met, dropped for a corner beyond every work area, the first with
  // a value that does not read; the last entity word (a whole file ends on
  // ENDSEC or EOF).
  int64_t seen = 0, outOfRange = 0, badValueAt = -1;
  std::string lastWord;

  // A short write sets writeFailed, after which nothing more is written; TakeFacePair then returns
  // false and ReadDxfFaces gives -1. Put calls this for full blocks, so the last partial block
  // needs a call of its own.
  void Flush() {
    if (buffer.empty() || writeFailed) return;
    uint32_t count = 0;
    BlockWriteQuiet(file, buffer.data(), uint32_t(buffer.size()), count);
    if (count != buffer.size()) writeFailed = true;
    buffer.clear();
  }
  void Put(uint8_t type, const float (&p)[3]) {
    buffer.push_back(TVectorRecord{type, p[0], p[1], p[2]});
    if (buffer.size() >= kFaceRecordsPerBlock) Flush();
  }
  void WriteFace() {
    constexpr uint16_t kXYOfFirstThree = 0x3 | (0x3 << 3) | (0x3 << 6);
    // The mask is bits 0, 1, 3, 4, 6 and 7: x and y of corners 1 to 3. A missing z does not drop
    // the face, it stays at the 0 set when the face began.
    if ((given & kXYOfFirstThree) != kXYOfFirstThree) return;  // a corner without its place
    if ((given & (0x3 << 9)) != (0x3 << 9)) {                  // corner 4 not given: a triangle
      corner[3][0] = corner[2][0];
      corner[3][1] = corner[2][1];
    }
    for (const auto& c : corner) {
      box->minCorner.x = LowerFaceValue(box->minCorner.x, c[0]);
      box->minCorner.y = LowerFaceValue(box->minCorner.y, c[1]);
      box->minCorner.z = LowerFaceValue(box->minCorner.z, c[2]);
      box->maxCorner.x = HigherFaceValue(box->maxCorner.x, c[0]);
      box->maxCorner.y = HigherFaceValue(box->maxCorner.y, c[1]);
      box->maxCorner.z = HigherFaceValue(box->maxCorner.z, c[2]);
    }
    // The first record's type marks where a face begins; both later readers of the file find the
    // faces by it.
    Put(kRecContourStart, corner[0]);
    for (int k = 1; k < 4; ++k) Put(kRec3DPoint, corner[k]);
    Put(kRec3DPoint, corner[0]);
    ++faces;
  }
};

bool TakeFacePair(void* context, int32_t code, const std::string& value, double) {
  TFaceReader& r = *static_cast<TFaceReader*>(context);
  // The bar runs in kilobytes, the unit its end was set in by ReadDxfFaces.
  if (++r.pairs % 4096 == 0) UpdateProgressBar(int32_t(r.bytes >> 10));
  if (code == 0) {
    r.inFace = value == "3DFACE";  // a face not ended by its group 33 is dropped
    r.seen += r.inFace;
    r.lastWord = value;
    // Cleared at each entity, so that a corner missing in this face cannot be filled by the one
    // before.
    r.given = 0;
    for (auto& c : r.corner) c[0] = c[1] = c[2] = 0;
    return value != "EOF" && !r.writeFailed;
  }
  if (!r.inFace) {
    if (code == 999) ShowPromptLine(1, value, 261, 0);
    return true;
  }
  // The tens digit gives the axis and the last digit the corner: code 21 is axis 1 and index 1,
  // the y of the second corner.
  const int axis = code / 10 - 1, index = code % 10;
  if (code < 10 || code > 33 || index > 3) return true;  // handles, layers, flags: not a corner
  double number = 0;
  const bool isNumber = IsDxfNumberText(value, number);
  // Group 33, the z of the fourth corner, completes the face. Corner values arriving after it are
  // ignored, because inFace is already off.
  if (code == 33) {
    r.corner[3][2] = isNumber ? float(number) : 0.0f;
    r.WriteFace();
    r.inFace = false;
    return !r.writeFailed;
  }
  if (!isNumber || !ImportCoordinateFits(number)) {
    // A malformed face, or one beyond every work area, is dropped.
    if (isNumber) ++r.outOfRange;
    else if (r.badValueAt < 0) r.badValueAt = r.seen;
    // The rest of this face's groups now pass as outside a face, so it is counted as out of range
    // at most once.
    r.inFace = false;
    return true;
  }
  assert(axis >= 0 && axis < 3);
  r.corner[index][axis] = float(number);
  // Code 22 is axis 1 and index 2, which sets bit 7.
  r.given = uint16_t(r.given | (1u << (3 * index + axis)));
  return true;
}

// --- scanning the faces --------------------------------------------------------------------------

struct TFaceCrossing {
  double x, z;
};

// The crossings of the scan line with the face's edges; false when the line
// meets a corner's y or an odd count (the caller moves it).
bool CrossFace(const TVectorRecord* p, int n, double y, std::vector<TFaceCrossing>& out) {
  out.clear();
  // A line through a corner would touch two edges at one point and make the pairing of crossings
  // ambiguous.
  for (int i = 0; i < n; ++i)
    if (double(p[i].y) == y) return false;
  for (int i = 0; i + 1 < n; ++i) {
    const double y0 = p[i].y, y1 = p[i + 1].y;
    if (y0 == y1) continue;
    // The share of the edge at which the line meets it: from y 0 to 10, a line at 2.5 gives 0.25,
    // and x and z are taken at that quarter. Level edges are skipped above, which also avoids a
    // division by zero.
    const double t = (y - y0) / (y1 - y0);
    if (t >= 0 && t < 1) out.push_back({p[i].x + t * (p[i + 1].x - p[i].x), p[i].z + t * (p[i + 1].z - p[i].z)});
  }
  return out.size() % 2 == 0;
}

// Scans one closed face from the top of its range down, one grid row per line. Each line is
// crossed with the edges, and the crossings, taken in pairs from left to right, give the spans
// whose end heights are written into the row.
void ScanFace(TReliefGrid& g, const TVectorRecord* p, int n) {
  const TReliefHeader& h = g.header;
  TExtentsPair box{};
  box.minCorner = TPointRecord{kRecMinCorner, p[0].x, p[0].y};
  box.maxCorner = TPointRecord{kRecMaxCorner, p[0].x, p[0].y};
  for (int i = 1; i < n; ++i) {
    box.minCorner.x = LowerFaceValue(box.minCorner.x, p[i].x);
    box.minCorner.y = LowerFaceValue(box.minCorner.y, p[i].y);
    box.maxCorner.x = HigherFaceValue(box.maxCorner.x, p[i].x);
    box.maxCorner.y = HigherFaceValue(box.maxCorner.y, p[i].y);
  }
  float start = 0, end = 0;
  GetGeneratorScanRange(start, end, h, box);
  const int64_t lines = CountScanLines(h, start, end);
  const double retry = h.stepY / 20.0;
  std::vector<TFaceCrossing> crossings;
  for (int64_t k = 0; k < lines; ++k) {
    // Worked out from the start each time, so rounding errors do not add up over many lines.
    const double y = double(start) - double(k) * h.stepY;
    if (y < end) break;
    bool found = false;
    double tried = y;
    // Each retry lowers the line by a twentieth of the row step, 0.005 for a step of 0.1. The
    // heights still go into the row of the unmoved y.
    for (int t = 0; t < kDxfFaceScanTries && !found; ++t, tried -= retry) found = CrossFace(p, n, tried, crossings);
    if (!found || crossings.size() < 2) continue;
    std::sort(crossings.begin(), crossings.end(), [](const TFaceCrossing& a, const TFaceCrossing& b) { return a.x < b.x; });
    SelectWorkRowAtY(g, float(y));
    WriteRowSpanHeights(g, -1, float(crossings[0].x), float(crossings[1].x), float(crossings[0].z),
                        float(crossings[1].z));
    // Four edges give at most four crossings. A concave face can reach four, and its second span
    // is written apart so that the gap between them stays untouched.
    if (crossings.size() > 3)
      WriteRowSpanHeights(g, -1, float(crossings[2].x), float(crossings[3].x), float(crossings[2].z),
                          float(crossings[3].z));
  }
}

// Fits RasteriseFaceFile to the callback that BuildReliefOverSurfaceBox takes; the context is not
// used.
void RasteriseFaces(TReliefGrid& g, void*) { RasteriseFaceFile(g); }

// The faces as outlines in colour 274 over the view fitted to their box.
void DrawFaceOutlines(const TVectorExtentsPair& box) {
  TExtentsPair view{};
  view.minCorner = TPointRecord{kRecMinCorner, box.minCorner.x, box.minCorner.y};
  view.maxCorner = TPointRecord{kRecMaxCorner, box.maxCorner.x, box.maxCorner.y};
  FitViewToExtent(view);
  SetPenColor(274);
  plat::TPasFile f{};
  plat::Assign(f, kDxfFaceFile);
  int64_t bytes = 0;
  if (!OpenExistingToReadQuiet(f, sizeof(TVectorRecord), bytes)) return;
  std::vector<TVectorRecord> block(kFaceRecordsPerBlock);
  for (uint32_t count = 0;;) {
    BlockReadQuiet(f, block.data(), uint32_t(block.size()), count);
    for (uint32_t i = 0; i < count; ++i) {
      if (block[i].type == kRecContourStart) MoveToWorldPoint(block[i].x, block[i].y);
      else LineToWorldPoint(block[i].x, block[i].y);
    }
    // A short block is the end of the file. When the records fill the last block exactly, one more
    // read comes back empty and ends the loop.
    if (count < block.size()) break;
  }
  CloseFileQuiet(f);
}

}  // namespace

int64_t ReadDxfFaces(const std::string& fileName, TVectorExtentsPair& box, TImportReport* report) {
  // x and y start inside out, so the first corner replaces both limits. z starts at 0 on both
  // sides, so the box's height range includes 0 even when every face lies above it.
  box.minCorner = TVectorRecord{kRecMinCorner, 100000.0f, 100000.0f, 0.0f};
  box.maxCorner = TVectorRecord{kRecMaxCorner, -100000.0f, -100000.0f, 0.0f};
  if (GetFileByteSizeQuiet(fileName) < 2) return 0;
  TFaceReader reader;
  reader.box = &box;
  reader.buffer.reserve(kFaceRecordsPerBlock);
  plat::Assign(reader.file, kDxfFaceFile);
  // The error variable is shared, so it is cleared to make the test below speak for this file's
  // creation alone.
  QuietFileError = 0;
  RewriteFileQuiet(reader.file, sizeof(TVectorRecord));
  if (QuietFileError != 0) return -1;
  StartProgressBar(int32_t(std::min<int64_t>(GetFileByteSizeQuiet(fileName) >> 10, INT32_MAX)));
  const uint8_t error = ReadDxfPairs(fileName, TakeFacePair, &reader, &reader.bytes);
  reader.Flush();
  CloseFileQuiet(reader.file);
  if (reader.writeFailed) return -1;
  if (report != nullptr) {
    report->kept = reader.faces;
    report->outOfRange = reader.outOfRange;
    report->badValueAt = reader.badValueAt;
    if (error == kDxfNotDxf || error == kDxfBinary) report->foreign = true;
    if (error == kDxfEndsEarly || error == kDxfBadGroupCode ||
        (error == kDxfOk && reader.lastWord != "EOF" && reader.lastWord != "ENDSEC"))
      report->endedAfter = reader.seen;
  }
  // A file that breaks off early or has a bad group code is not refused here: the faces complete
  // up to that point are kept, and the report tells where it ended.
  if (error == kDxfOpenFailed || error == kDxfNotDxf || error == kDxfBinary) return -1;
  return reader.faces;
}

void RasteriseFaceFile(TReliefGrid& g) {
  if (!g.HasRows() || !(g.header.stepY > 0)) return;
  plat::TPasFile f{};
  plat::Assign(f, kDxfFaceFile);
  int64_t bytes = 0;
  if (!OpenExistingToReadQuiet(f, sizeof(TVectorRecord), bytes)) return;
  StartProgressBar(int32_t(std::min<int64_t>(bytes / int64_t(sizeof(TVectorRecord)), INT32_MAX)));
  std::vector<TVectorRecord> records(size_t(bytes / int64_t(sizeof(TVectorRecord))));
  uint32_t count = 0;
  if (!records.empty()) BlockReadQuiet(f, records.data(), uint32_t(records.size()), count);
  CloseFileQuiet(f);
  // Only the records really read are scanned, should the read come short.
  records.resize(count);
  for (size_t i = 0; i < records.size();) {
    // Skips on to the next face start, so a stray record does not shift the grouping of those
    // after it.
    if (records[i].type != kRecContourStart) {
      ++i;
      continue;
    }
    const int n = int(std::min<size_t>(kFaceRecords, records.size() - i));
    if (n < kFaceRecords) break;
    if (n >= 2) ScanFace(g, &records[i], n);
    i += size_t(n);
    UpdateProgressBar(int32_t(std::min<size_t>(i, INT32_MAX)));
    // i counts records, so Esc is polled once in 512 faces. Rows already written stay as they are.
    if (i % (kFaceRecords * 512) == 0 && PollEscapeAbort()) {
      QuietFileError = 1;
      return;
    }
  }
}

bool ImportDxfFacesFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  TVectorExtentsPair box{};
  TImportReport report = StartImportReport(fileName);
  const int64_t faces = ReadDxfFaces(fileName, box, &report);
  // A relief needs an area: faces all standing at y 5 give equal y limits and are refused, though
  // they were read properly.
  const bool flat = faces <= 0 || !(box.minCorner.x < box.maxCorner.x) || !(box.minCorner.y < box.maxCorner.y);
  if (flat) report.kept = 0;
  ShowImportReport(report);
  if (flat) return false;
  DrawFaceOutlines(box);
  // The faces are read back from kDxfFaceFile by the callback, so that file must stay unchanged
  // from the reading until this call is done.
  return BuildReliefOverSurfaceBox(box, RasteriseFaces, nullptr, nullptr);
}

void ImportDxfFacesRelief() {
  const std::string name = ChooseFileInKeptFolder(kMeshImportFolderBlock, ".DXF", 0, 0);
  if (name.empty()) return;
  ImportDxfFacesFile(name);
}
