// File previews.
//
// Sections: reading helpers; size label and shared pieces; vector and point
// files; drawings; reliefs; projects; PCX and pictures; stream painters;
// thumbnail forms.
#include "ui/file_previews.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <vector>

#include "ui/prompt_line.h"
#include "frame/byte_values.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/quiet_files.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/project_file.h"
#include "model/drawing_file.h"
#include "model/record_files.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "model/model_hooks.h"
#include "model/sor_program.h"
#include "model/stl_file.h"
#include "model/text_job.h"
#include "model/text_placement_bounds.h"
#include "ui/common_dialogs.h"
#include "ui/packed_relief_decoder.h"
#include "ui/pictures.h"
#include "ui/ui_hooks.h"
#include "model/curve_records.h"
#include "view/extents.h"
#include "view/pcx_rows.h"
#include "view/view_transform.h"

namespace {

// --- reading helpers ---------------------------------------------------------------------

// A file read by byte positions without messages: previews report nothing.
class TPreviewFile {
 public:
  // A file that is missing or does not open leaves open_ false and size_ 0. ReadAt then returns 0
  // for all requests, so painters need no separate error path.
  explicit TPreviewFile(const std::string& name) {
    if (name.empty() || !plat::FileExists(name)) return;
    plat::Assign(file_, name);
    const uint8_t mode = plat::gFileMode;
    // File mode 0 opens for reading only. The mode is a global used by other opens, so it is put
    // back right after Reset, before the result is looked at.
    plat::gFileMode = 0;
    plat::Reset(file_, 1);
    plat::gFileMode = mode;
    if (plat::IoResult() != 0) return;
    open_ = true;
    size_ = plat::FileSize(file_);
    plat::IoResult();
  }
  ~TPreviewFile() {
    if (open_) plat::Close(file_);
    plat::IoResult();
  }
  // A copy would close the same file a second time in its destructor.
  TPreviewFile(const TPreviewFile&) = delete;
  TPreviewFile& operator=(const TPreviewFile&) = delete;

  bool Open() const { return open_; }
  int64_t Size() const { return size_; }
  // Bytes read at the position (0 outside the file).
  int64_t ReadAt(int64_t position, void* buffer, int64_t count) {
    if (!open_ || position < 0 || count <= 0 || position >= size_) return 0;
    // A read across the end is shortened, not refused: 20 bytes asked at position 90 of a 100-byte
    // file give 10. Callers that need a whole structure compare the returned count with what they
    // asked for.
    count = std::min(count, size_ - position);
    plat::Seek(file_, position);
    uint32_t done = 0;
    plat::BlockRead(file_, buffer, static_cast<uint32_t>(count), &done);
    plat::IoResult();
    return done;
  }

 private:
  plat::TPasFile file_;
  bool open_ = false;
  int64_t size_ = 0;
};

// A little-endian value of type T at p.
int16_t I16(const uint8_t* p) { return ValueAt<int16_t>(p); }
uint16_t U16(const uint8_t* p) { return ValueAt<uint16_t>(p); }
int32_t I32(const uint8_t* p) { return ValueAt<int32_t>(p); }
float F32(const uint8_t* p) { return ValueAt<float>(p); }

// Limits the value before the cast, because converting a double outside the int range is
// undefined. A NaN passes through the clamp, so coordinates must be finite by the time they get
// here.
int ClampPreviewPixel(double v) { return static_cast<int>(std::clamp(std::nearbyint(v), -32000.0, 32000.0)); }

uint32_t GreyPixel(int grey) {
  // The same grey goes into all three colour bytes, so the byte order does not matter here;
  // PixelOfColor has to mind it.
  const uint32_t g = static_cast<uint32_t>(std::clamp(grey, 0, 255));
  return g | (g << 8) | (g << 16);
}

uint32_t PixelOfColor(int colorNumber) {
  const plat::TColorRef c = GetColorRef(colorNumber);
  // Row pixels hold blue in the lowest byte and red in the third, so the colour is taken apart and
  // put together again.
  return uint32_t(plat::BlueOf(c)) | (uint32_t(plat::GreenOf(c)) << 8) | (uint32_t(plat::RedOf(c)) << 16);
}

// Painters run through InBox use only the size of their box and draw from (0, 0), which there is
// the corner of the clipped area.
int BoxWidth(const TBox& box) { return box.x2 - box.x1; }
int BoxHeight(const TBox& box) { return box.y2 - box.y1; }

std::string UpperExtensionOf(const std::string& name) {
  std::string ext;
  GetFileNamePart(name, 'E', ext);
  UpperCaseString(ext);
  return ext;
}

// The size label right-aligned 2 pixels from the box's right edge at y = 1.
void DrawSizeLabel(int width, float w, float h) {
  const std::string text = FormatSizeLabel(w, h);
  SetPenColor(13);
  // Counts 8 pixels per character: "12.000mm x 5.000mm" has 18 characters, takes 144 pixels and
  // starts at x = 34 in a box 180 wide.
  DrawScreenText(width - 2 - 8 * static_cast<int>(text.size()), 1 + 3, text);
}

// The dotted world axes of a fit: x = 0 and y = 0 where they fall in the box.
void DrawPreviewAxes(int width, int height, double originX, double originY) {
  SetPenColor(14);
  SetPenStyle(4, 0x3333, 1);
  // An axis outside the box is left out, not moved to the edge. A NaN origin fails the comparison
  // and draws nothing either.
  if (originX >= 0 && originX <= width)
    DrawScreenLine(ClampPreviewPixel(originX), 0, ClampPreviewPixel(originX), height);
  if (originY >= 0 && originY <= height)
    DrawScreenLine(0, ClampPreviewPixel(originY), width, ClampPreviewPixel(originY));
  // Back to the solid pen, or the outlines drawn next would come out dotted.
  SetPenStyle(0, 0xFFFF, 1);
}

void FillBackground(int width, int height, int background) {
  if (background == -1) {
    DrawLightBlueGradient(0, 0, width, height);
  } else {
    FillColorRect(0, 0, width, height, GetColorRef(background));
  }
}

// Draws vector records with a fit: screen = (x - x0) f + ox, H - ((y - y0) f + oy).
struct TVectorFit {
  double x0 = 0, y0 = 0, factor = 1, offsetX = 0, offsetY = 0;
  int height = 0;
  int ScreenX(double x) const { return ClampPreviewPixel((x - x0) * factor + offsetX); }
  // World y grows upwards and screen y downwards, hence the subtraction. With height 100, y0 0,
  // factor 2 and offset 3, y = 20 lands on 100 - 43 = 57.
  int ScreenY(double y) const { return height - ClampPreviewPixel((y - y0) * factor + offsetY); }
};

// Fills the box, fits the extent (xmin, ymin, w, h) into it and draws the
// axes through the origin: the start of every vector preview.
TVectorFit BeginVectorPreview(int width, int height, int background, double xmin, double ymin, double w, double h) {
  FillBackground(width, height, background);
  TVectorFit fit;
  fit.x0 = xmin;
  fit.y0 = ymin;
  // The tighter direction decides. A 100 x 50 extent in a 179 x 123 box gives min(1.76, 2.46) =
  // 1.76. Both w and h must be above zero, which the callers check first. The offsets stay 0, so
  // the picture sits at the lower left.
  fit.factor = std::min((width - 3) / w, height / h);
  fit.height = height;
  DrawPreviewAxes(width, height, -xmin * fit.factor, height - (-ymin * fit.factor));
  return fit;
}

// A record of a vector file as the points it is drawn along: arcs (also
// about a centre) and curves as the points along them, marked generated;
// every other record as it stands. The walker keeps the place between
// records and blocks.
struct TPreviewDrawPoint {
  TVectorRecord record;
  // Set for points that stand for an arc or curve; the drawing loops connect these with the pen
  // down whatever type the record carries.
  bool generated;
};

void ExpandPreviewRecord(TCurveWalker& walker, const TVectorRecord& record, std::vector<TPreviewDrawPoint>& out) {
  // The sink callback gets its state only through a void pointer, so the walker and the output
  // list are bundled for the duration of the call.
  struct TExpand {
    TCurveWalker& walker;
    std::vector<TPreviewDrawPoint>& out;
  } expand{walker, out};
  const TCurveSink sink{&expand, nullptr, [](void* context, const TVectorRecord* p, int32_t n, bool) {
                          TExpand& e = *static_cast<TExpand*>(context);
                          // Each generated point also becomes the walker's current position, so
                          // that the following arc or curve starts where this one ended.
                          for (int32_t i = 0; i < n; ++i) e.out.push_back({e.walker.current = p[i], true});
                        }};
  if (WalkRecordAsLines(walker, record, sink, true)) return;
  out.push_back({record, false});
  // Only contour points and starts move the current position; other records are passed on without
  // disturbing the start of a later arc.
  if (IsContourPointType(record.type) || record.type == kRecAltContourStart) walker.current = record;
}

// Draws a block of records; walker null for point files (no curves there).
void DrawVectorRecords(const TVectorFit& fit, const uint8_t* bytes, int32_t count, uint32_t recordSize,
                       TCurveWalker* walker) {
  std::vector<TPreviewDrawPoint> points;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes + size_t(i) * recordSize;
    // A record is a type byte followed by floats at bytes 1, 5 and 9. Records of point files get z
    // = 0 instead of reading the third float.
    const TVectorRecord record{p[0], F32(p + 1), F32(p + 5), walker == nullptr ? 0.0f : F32(p + 9)};
    points.clear();
    if (walker == nullptr)
      points.push_back({record, false});
    else
      ExpandPreviewRecord(*walker, record, points);
    for (const TPreviewDrawPoint& point : points) {
      const TVectorRecord& r = point.record;
      // Such a point cannot be turned into a pixel. It is skipped and the pen stays where it was,
      // so the next line starts from the last finite point.
      if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
      bool draw = false, move = false;
      if (walker == nullptr) {
        draw = r.type == 10 || r.type == 12 || r.type == 18;
        move = r.type == 11;
      } else if (point.generated) {
        draw = true;  // along an arc or curve: the pen stays down
      } else if (r.type == 10 || r.type == 12) {
        const double rz = std::isfinite(r.z) ? std::nearbyint(r.z) : 0.0;
        // On a line point, a z that rounds to -10000 or -10001 is a marker, not a height: the pen
        // moves there without drawing. A z that is not finite counts as 0 and the line is drawn.
        if (rz == -10000.0 || rz == -10001.0) move = true; else draw = true;
      } else {
        // Record types not named here neither draw nor move the pen.
        move = r.type == 11 || r.type == kRecAltContourStart;
      }
      if (draw) LineToScreenPoint(fit.ScreenX(r.x), fit.ScreenY(r.y));
      if (move) MoveToScreenPoint(fit.ScreenX(r.x), fit.ScreenY(r.y));
    }
  }
}

// At the end of the records: a curve through points still open ends on.
void FinishPreviewCurves(const TVectorFit& fit, TCurveWalker& walker) {
  // Here the points go straight to the screen, as there is no later record to order them with.
  // Call it once, after the last block, with the walker that saw all the blocks: the open curve is
  // held in the walker.
  struct TEnd {
    const TVectorFit& fit;
    TCurveWalker& walker;
  } end{fit, walker};
  const TCurveSink sink{&end, nullptr, [](void* context, const TVectorRecord* p, int32_t n, bool) {
                          TEnd& e = *static_cast<TEnd*>(context);
                          for (int32_t k = 0; k < n; ++k) {
                            e.walker.current = p[k];
                            LineToScreenPoint(e.fit.ScreenX(p[k].x), e.fit.ScreenY(p[k].y));
                          }
                        }};
  FinishCurveWalk(walker, sink);
}

// A glyph stroke of a previewed text line, in the preview's fit.
void DrawPreviewStroke(void* context, bool move, float x, float y) {
  const TVectorFit& fit = *static_cast<const TVectorFit*>(context);
  if (move)
    MoveToScreenPoint(fit.ScreenX(x), fit.ScreenY(y));
  else
    LineToScreenPoint(fit.ScreenX(x), fit.ScreenY(y));
}

// The text lines of a drawing: the line count at byte 35 of the head, then
// 160-byte parameter records from the end of the head. A line is drawn when
// it was read whole, holds text, its font file exists, its placement in
// that font is at least 6 pixels high and touches the box; it is drawn as
// its glyph strokes. True when Esc stopped it.
bool DrawPreviewTextLines(TPreviewFile& file, const uint8_t* head, const TVectorFit& fit, int width, int height) {
  // The count is a signed 16-bit value, so a damaged head may give a negative number; that is
  // treated as no lines.
  const int32_t count = I16(head + kHeadLineCount);
  if (count <= 0) return false;
  SetPenColor(274);
  uint8_t params[kTextParamsBytes];
  for (int32_t i = 0; i < count; ++i) {
    const int64_t at = kTextJobHeadBytes + int64_t(i) * kTextParamsBytes;
    if (file.ReadAt(at, params, kTextParamsBytes) != kTextParamsBytes) break;
    if (count == 1) {
      TTextParams first;
      memcpy(&first, params, sizeof first);
      if (IsTextLineEmptyOrInvalid(first)) break;
    }
    if (!IsTextLineNonEmpty(params + offsetof(TTextParams, text))) continue;
    // Byte 8 holds the length of the font name and the characters follow it; the limit of 12 keeps
    // a bad length from taking in the bytes after the name.
    const uint8_t nameLength = std::min<uint8_t>(params[8], 12);
    const std::string font(reinterpret_cast<const char*>(params + 9), nameLength);
    if (font.empty() || !plat::FileExists(font)) continue;
    // The raw bytes are copied into real structures because a byte array need not be aligned for
    // them.
    TTextJobHead jobHead;
    memcpy(&jobHead, head, sizeof jobHead);
    TTextParams line;
    memcpy(&line, params, sizeof line);
    TTextPlacement placement{};
    TTextPlacementBounds bounds;
    if (!ModelTextDoor.placeTextLine(jobHead, line, placement) || !GetTextPlacementBounds(placement, bounds)) continue;
    // Negated so that a NaN height is skipped along with the small ones.
    if (!(line.height * fit.factor >= 6)) continue;
    const int x1 = fit.ScreenX(bounds.minX), x2 = fit.ScreenX(bounds.maxX);
    // The top screen edge comes from the largest world y, because ScreenY turns the axis over.
    const int y1 = fit.ScreenY(bounds.maxY), y2 = fit.ScreenY(bounds.minY);
    if (x2 < 0 || y2 < 0 || x1 > width || y1 > height) continue;
    TraceTextLineHook(jobHead, line, DrawPreviewStroke, const_cast<TVectorFit*>(&fit));
    // Asks for Esc at every seventh index, and only if that line was drawn; lines skipped above do
    // not poll. The true result makes DrawDrawingPreview leave out the vector records.
    if (i % 7 == 6 && CheckEscapeAbort() != 0) return true;
  }
  return false;
}

// --- the relief rows -------------------------------------------------------------------------

// The source column of each screen column: round(column / factor), at most the last.
std::vector<int32_t> SourceColumns(int drawn, double factor, int32_t cells) {
  std::vector<int32_t> table(size_t(std::max(drawn, 0)));
  for (int i = 0; i < drawn; ++i) {
    const double s = std::nearbyint(i / factor);
    // With factor 0.5 and 10 cells, screen column 3 reads cell 6, while column 5 would read cell
    // 10 and is held at the last one, 9.
    table[size_t(i)] = static_cast<int32_t>(std::min<double>(s, cells - 1));
  }
  return table;
}

// The integer limits serve the 16-bit relief painter and the float limits the float painter; both
// come from the same header.
struct TReliefHead {
  int32_t rows = 0, cells = 0;
  int32_t lowest = 0, highest = 0;
  float lowHeight = 0, highHeight = 0;
};

bool ReadReliefHead(TPreviewFile& file, TReliefHead& head) {
  uint8_t bytes[kReliefHeaderSize];
  if (file.ReadAt(0, bytes, kReliefHeaderSize) != kReliefHeaderSize) return false;
  // Read as unsigned, so sizes up to 65535 stay positive; only a zero size makes the head
  // unusable.
  head.rows = U16(bytes + 2);
  head.cells = U16(bytes + 4);
  head.lowest = I16(bytes + 6);
  head.highest = I16(bytes + 8);
  head.lowHeight = F32(bytes + 34);
  head.highHeight = F32(bytes + 38);
  return head.rows > 0 && head.cells > 0;
}

// Rows of a relief drawn as pixel rows at (left, top) with a fit that never
// enlarges; cellBytes 2 (16-bit) or 4 (float); rowBytes the stored row length.
template <typename TGrey>
void DrawReliefRows(TPreviewFile& file, int32_t rows, int32_t cells, int cellBytes, int64_t rowBytes, int64_t first,
                    double factor, int left, int top, int maxRows, TGrey grey) {
  // One column more than the truncated width, but not more than there are cells: 10 cells at
  // factor 0.5 give 6 columns, and at factor 1 they give 10.
  const int drawn = std::min<int>(static_cast<int>(std::trunc(cells * factor)) + 1, cells);
  const std::vector<int32_t> columns = SourceColumns(drawn, factor, cells);
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
  TDibBlock block;
  AllocPixelRow(block, drawn);
  for (int i = 0; i < maxRows; ++i) {
    const double s = std::nearbyint(i / factor);
    if (s >= rows) break;
    const int64_t source = static_cast<int64_t>(s);
    // Rows are fetched one at a time by position, so skipped rows cost nothing. A file cut short
    // ends the picture and leaves the rows drawn so far.
    if (file.ReadAt(first + source * rowBytes, row.data(), rowBytes) != rowBytes) break;
    for (int c = 0; c < drawn; ++c) SetPixelRowValue(block, c, grey(row.data() + size_t(columns[size_t(c)]) * cellBytes));
    DrawPixelRow(block, left, top + i);
    // Leaves the loop by break, not return, so that the pixel row is freed.
    if (CheckEscapeAbort() != 0) break;
  }
  FreePixelRow(block);
}

}  // namespace

// --- size label and shared pieces -------------------------------------------------------------

std::string FormatSizeLabel(float width, float height) {
  std::string text = FormatRealText(0, 3, width) + "mm x " + FormatRealText(0, 3, height) + "mm";
  // Keeps very long sizes from running across the box. Ordinary ones fit: "1234.500mm x 800.000mm"
  // has 22 characters.
  if (text.size() > 25) text.resize(25);
  return text;
}

int ReliefGrey(double value, double lowest, double highest, int levels) {
  // A range without extent would divide by zero, so it gives 0, as does a value that is not
  // finite.
  if (!(highest > lowest) || !std::isfinite(value)) return 0;
  // Value 5 in a range of 0 to 10 with 224 levels gives 112. Values below the range give 0; values
  // above it may exceed the level count but are held at 255.
  const double g = std::nearbyint(std::max(0.0, (value - lowest) * levels / (highest - lowest)));
  return static_cast<int>(std::min(g, 255.0));
}

// --- vector and point files ---------------------------------------------------------------------

void DrawVectorFilePreview(const std::string& name, const TBox& box, int background, bool label) {
  if (!plat::FileExists(name)) return;
  const std::string ext = UpperExtensionOf(name);
  if (ext != ".LG1" && ext != ".H2R" && ext != ".PLI" && ext != ".TMP") return;
  const TDataFileKind kind = GetDataFileKind(name);
  // Both the extension and the recognised kind must fit. Kind 3 is drawn as plain points without a
  // curve walker, kind 1 with one.
  if (kind != 1 && kind != 3) return;
  TVectorExtentsPair extents{};
  ReadFileExtents(name, extents);
  if (kind == 1) {
    // Arcs and curves count as they are drawn: a file of circles has an
    // extent, and a bulge is not cut off by the box.
    TExtentsPair drawn;
    GetContourFileExtent(name, drawn);
    // An extent whose corners are in the wrong order holds no points and is ignored.
    if (drawn.minCorner.x <= drawn.maxCorner.x && drawn.minCorner.y <= drawn.maxCorner.y) {
      const float x1 = extents.minCorner.x, y1 = extents.minCorner.y;
      const float x2 = extents.maxCorner.x, y2 = extents.maxCorner.y;
      // Four zeros count as no extent. Merging them would pull the origin in: records spanning 50
      // to 80 would be fitted as 0 to 80.
      const bool none = x1 == 0 && x2 == 0 && y1 == 0 && y2 == 0;
      // fmin and fmax return the other operand when one is NaN, so a damaged stored corner gives
      // way to the measured one.
      extents.minCorner.x = none ? drawn.minCorner.x : std::fmin(x1, drawn.minCorner.x);
      extents.minCorner.y = none ? drawn.minCorner.y : std::fmin(y1, drawn.minCorner.y);
      extents.maxCorner.x = none ? drawn.maxCorner.x : std::fmax(x2, drawn.maxCorner.x);
      extents.maxCorner.y = none ? drawn.maxCorner.y : std::fmax(y2, drawn.maxCorner.y);
    }
  }
  const double xmin = extents.minCorner.x, ymin = extents.minCorner.y;
  const double w = double(extents.maxCorner.x) - xmin, h = double(extents.maxCorner.y) - ymin;
  // Leaves before anything is painted, since the fit divides by both sizes. A file holding a
  // single horizontal line therefore has no preview.
  if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) return;
  const int width = BoxWidth(box), height = BoxHeight(box);
  const TVectorFit fit = BeginVectorPreview(width, height, background, xmin, ymin, w, h);

  SetPenColor(274);
  MoveToScreenPoint(0, 0);
  int slot = 0;
  OpenDataFileSlot(name, kind, slot, 0);
  // Slot 0 means the file did not open; the background, the axes and the size label are drawn all
  // the same.
  if (slot != 0) {
    TRecordBuffer buffer;
    AllocRecordBuffer(kind, buffer, 1);
    TCurveWalker walker;
    const uint32_t recordSize = DataFileRecordSize(kind);
    int32_t read = 0;
    do {
      read = 0;
      ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
      // A block that is not full was the last one. When the count is an exact multiple of the
      // block size, one more read returns 0 and ends the loop. Esc ends it too, and the buffer and
      // slot are still given back below.
      DrawVectorRecords(fit, buffer.bytes.data(), read, recordSize, kind == 3 ? nullptr : &walker);
    } while (read == kSlotBlockRecords && CheckEscapeAbort() == 0);
    if (kind != 3) FinishPreviewCurves(fit, walker);
    AllocRecordBuffer(kind, buffer, 0);
    CloseDataFileSlot(slot);
  }
  if (label) DrawSizeLabel(width, static_cast<float>(w), static_cast<float>(h));
}

// --- drawings -----------------------------------------------------------------------------------

void DrawDrawingPreview(const std::string& name, const TBox& box, int background, bool label) {
  TPreviewFile file(name);
  if (!file.Open() || file.Size() <= kTextJobHeadBytes - 1) return;
  uint8_t head[kTextJobHeadBytes];
  if (file.ReadAt(0, head, kTextJobHeadBytes) != kTextJobHeadBytes) return;
  const uint8_t savedView = ViewKind;
  // The global view kind is 0 while the drawing is painted and is restored on the last line. There
  // is no return in between, and one added there would have to restore it.
  ViewKind = 0;

  const int width = BoxWidth(box), height = BoxHeight(box);
  // The lower corner stands at bytes 1 and 5 and the upper one at 10 and 14; byte 9 between them
  // is not part of a coordinate.
  const double xmin = F32(head + 1), ymin = F32(head + 5), xmax = F32(head + 10), ymax = F32(head + 14);
  TVectorFit fit;
  fit.height = height;
  const bool finite = std::isfinite(xmin) && std::isfinite(ymin) && std::isfinite(xmax) && std::isfinite(ymax);
  if (finite && width > 9 && height > 9) {
    // The width is converted to the height's scale so that one number decides. A 300 x 100 drawing
    // in a 200 x 100 box gives max(150, 100) = 150, and the factor follows from the height alone.
    const double span = std::max((xmax - xmin) * height / width, ymax - ymin);
    // A drawing with almost no extent keeps the default fit: factor 1 with the origin at the lower
    // left corner.
    if (span > 0.001) {
      const int margin = FitMargin;
      fit.factor = (height - margin) / span;
      fit.x0 = xmin;
      fit.y0 = ymin;
      fit.offsetX = margin / 2.0;
      fit.offsetY = margin / 2.0;
    }
  }
  FillBackground(width, height, background);
  DrawPreviewAxes(width, height, (0 - fit.x0) * fit.factor + fit.offsetX,
                  height - ((0 - fit.y0) * fit.factor + fit.offsetY));

  const bool aborted = DrawPreviewTextLines(file, head, fit, width, height);

  const uint8_t version = head[kHeadVersion];
  const int64_t size = file.Size();
  // The offsets come from the file, so they are held inside it. The end is then held at or after
  // the start, which makes a bad pair an empty range.
  int64_t start = std::clamp<int64_t>(I32(head + kHeadVectorOffset), 0, size);
  int64_t end = size;
  // In versions 4 to 10 the vector records stop where the section at the parameter offset begins;
  // in the others they run to the end of the file.
  if (version >= 4 && version <= 10) end = std::clamp<int64_t>(I32(head + kHeadParamOffset), start, size);
  start = std::max<int64_t>(start, 0);

  SetPenColor(274);
  MoveToScreenPoint(0, 0);
  // A whole number of 13-byte records, so no record is split between two chunks.
  constexpr int64_t kChunk = 5000 * 13;
  std::vector<uint8_t> chunk(kChunk);
  TCurveWalker walker;
  for (int64_t at = start; at < end && !aborted;) {
    // Cut to whole records; a tail shorter than 13 bytes gives 0 and ends the loop.
    const int64_t want = std::min(kChunk, end - at) / 13 * 13;
    if (want <= 0) break;
    const int64_t got = file.ReadAt(at, chunk.data(), want);
    // The same walker goes through all the chunks, so a curve may begin in one and end in the
    // next.
    DrawVectorRecords(fit, chunk.data(), static_cast<int32_t>(got / 13), 13, &walker);
    if (got < want || CheckEscapeAbort() != 0) break;
    at += got;
  }
  FinishPreviewCurves(fit, walker);
  if (label && finite) DrawSizeLabel(width, static_cast<float>(xmax - xmin), static_cast<float>(ymax - ymin));
  ViewKind = savedView;
}

// --- reliefs ----------------------------------------------------------------------------------------

void DrawReliefPreview(const std::string& name, const TBox& box) {
  TPreviewFile file(name);
  TReliefHead head;
  if (!file.Open() || !ReadReliefHead(file, head)) return;
  const int width = BoxWidth(box), height = BoxHeight(box);
  if (width <= 0 || height <= 0) return;
  // One factor for both directions keeps the proportions, and the limit of 1.0 keeps a small
  // relief at its own size.
  const double factor = std::min({1.0, double(width) / head.cells, double(height) / head.rows});
  const int32_t low = head.lowest, high = head.highest;
  const uint32_t below = PixelOfColor(261);
  // Cells below the lowest cell (the no-height value among them) stay white;
  // cells above the highest take the top grey.
  DrawReliefRows(file, head.rows, head.cells, 2, int64_t(head.cells) * 2, kReliefHeaderSize, factor, 0, 0, height,
                 [&](const uint8_t* p) -> uint32_t {
                   const int32_t v = I16(p);
                   if (v < low) return below;
                   // A flat relief gets a middle grey, which also avoids dividing by zero on the
                   // next line.
                   if (high <= low) return GreyPixel(128);
                   // With low 0 and high 1000, a cell of 250 becomes 250 * 255 / 1000 = 63.
                   return GreyPixel(static_cast<int>((std::min(v, high) - low) * 255LL / (high - low)));
                 });
}

void DrawFloatReliefPreview(const std::string& name, const TBox& box) {
  TPreviewFile file(name);
  TReliefHead head;
  if (!file.Open() || !ReadReliefHead(file, head)) return;
  const int width = BoxWidth(box), height = BoxHeight(box);
  if (width <= 2 || height <= 2) return;
  // Two pixels are taken off and drawing starts at (1, 1), which leaves a border of one pixel.
  const double factor = std::min({1.0, double(width - 2) / head.cells, double(height - 2) / head.rows});
  const double low = head.lowHeight, high = head.highHeight;
  const int levels = PaletteSize - 32;
  DrawReliefRows(file, head.rows, head.cells, 4, int64_t(head.cells) * 4, kReliefHeaderSize, factor, 1, 1,
                 height - 2, [&](const uint8_t* p) -> uint32_t { return GreyPixel(ReliefGrey(F32(p), low, high, levels)); });
}

void DrawRlfPreview(const std::string& name, const TBox& box) {
  TPreviewFile file(name);
  uint8_t bytes[kReliefHeaderSize];
  if (!file.Open() || file.ReadAt(0, bytes, kReliefHeaderSize) != kReliefHeaderSize) return;
  // This format has the same header length as the other reliefs but keeps its size and limits at
  // different positions, so ReadReliefHead does not fit it.
  const int32_t rows = U16(bytes + 9), cells = U16(bytes + 11);
  const int32_t low = I16(bytes + 29), high = I16(bytes + 31);
  if (rows <= 0 || cells <= 0) return;
  const int width = BoxWidth(box), height = BoxHeight(box);
  if (width <= 2 || height <= 2) return;
  std::string bare = GetNameWithoutExt(name);
  ShowPromptLine(1, "LANG Relief " + bare, 260, 274);
  // Stored rows are filled up to a multiple of 8 cells: 13 cells take 16, or 32 bytes. Using the
  // bare cell count would shift each row further than the one before.
  const int64_t rowBytes = int64_t((cells + 7) / 8 * 8) * 2;
  const double factor = std::min({1.0, double(width - 2) / cells, double(height - 2) / rows});
  const int levels = PaletteSize - 32;
  DrawReliefRows(file, rows, cells, 2, rowBytes, kReliefHeaderSize, factor, 1, 1, height - 2,
                 [&](const uint8_t* p) -> uint32_t {
                   return GreyPixel((ReliefGrey(I16(p), low, high, levels) + 32) % 256);
                 });
}

// --- projects --------------------------------------------------------------------------------------

void DrawProjectPreview(const std::string& name, const TBox& box) {
  TProjectHead head;
  // Only a readable project head with the titled tag has lines to show; in all other cases nothing
  // is drawn.
  if (ReadProjectHead(name, head) != TProjectHeadState::kGood || head.tag != kProjectTagTitled) return;
  const int width = BoxWidth(box);
  SetPenColor(12);
  for (int i = 0; i < 4; ++i) {
    std::string line = head.lines[i];
    if (line.empty()) continue;
    // A rough cut at 6 pixels per character, 29 characters for a width of 180, so that the
    // measuring loop below has little left to shorten.
    const int keep = std::max(0, width / 6 - 1);
    if (int(line.size()) > keep) line.resize(size_t(keep));
    while (!line.empty() && MeasureTextWidth(line) > width - 8) line.pop_back();
    // Uses the box position, unlike the painters behind InBox: the file list calls this one
    // directly with the tile's window box.
    DrawScreenText(box.x1 + 4, box.y1 + 4 + 10 * i + 3, line);
  }
}

// --- PCX and pictures --------------------------------------------------------------------------------

void DrawPcxPreview(const std::string& name, const TBox& box) {
  TPreviewFile file(name);
  uint8_t head[128];
  if (!file.Open() || file.ReadAt(0, head, 128) != 128) return;
  const int bits = head[3], planes = head[65];
  // Only single-plane pictures are shown, since the loops below take one decoded line as one
  // complete picture row.
  if (planes != 1 || (bits != 1 && bits != 4 && bits != 8)) return;
  // The corners in the head are inclusive, so 0 to 319 is 320 pixels wide.
  int32_t width = int32_t(U16(head + 8)) - int32_t(U16(head + 4)) + 1;
  const int32_t height = int32_t(U16(head + 10)) - int32_t(U16(head + 6)) + 1;
  // A row ends on a byte boundary, so the width is rounded up: 13 one-bit pixels become 16, and an
  // odd number of four-bit pixels becomes even. The line length below divides evenly because of
  // this.
  if (bits == 1) width = (width + 7) / 8 * 8;
  if (bits == 4) width = (width + 1) / 2 * 2;
  if (width <= 0 || height <= 0 || width > 32000 || height > 32000) return;
  const int bw = BoxWidth(box), bh = BoxHeight(box);
  if (bw <= 2 || bh <= 2) return;
  const double factor = std::min({1.0, double(bw - 2) / width, double(bh - 2) / height});
  const int32_t lineBytes = bits == 8 ? width : bits == 4 ? width / 2 : width / 8;
  const int drawn = std::min<int>(static_cast<int>(std::trunc(width * factor)) + 1, width);
  const std::vector<int32_t> columns = SourceColumns(drawn, factor, width);

  std::vector<uint8_t> data(2048);
  std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
  // Position is the file offset of the next refill, have the number of bytes in the buffer and at
  // the next one to hand out. The pixel data starts behind the 128-byte head.
  int64_t position = 128, have = 0, at = 0;
  auto next = [&](uint8_t& b) {
    if (at >= have) {
      have = file.ReadAt(position, data.data(), 2048);
      position += have;
      at = 0;
      if (have <= 0) return false;
    }
    b = data[size_t(at++)];
    return true;
  };
  TDibBlock block;
  AllocPixelRow(block, drawn);
  int screenRow = 0;
  for (int32_t row = 0; row < height && screenRow < bh - 2; ++row) {
    // All rows have to be decoded in order, even those not shown: the packed rows differ in
    // length, so the start of the next one is known only after this one.
    if (!DecodePcxRow(next, line.data(), lineBytes)) break;
    // Picks the rows to show. At factor 0.5, row 0 fills screen row 0, row 1 is passed over
    // because 1 > 0.5, and row 2 fills screen row 1.
    if (screenRow <= row * factor) {
      for (int c = 0; c < drawn; ++c) {
        const int32_t x = columns[size_t(c)];
        int grey = 0;
        if (bits == 8) grey = line[size_t(x)];
        else if (bits == 4) grey = (x % 2 == 0) ? line[size_t(x / 2)] >> 4 : line[size_t(x / 2)] & 15;
        else grey = (line[size_t(x / 8)] >> (7 - x % 8)) & 1 ? 255 : 0;
        SetPixelRowValue(block, c, GreyPixel(grey));
      }
      DrawPixelRow(block, 1, 1 + screenRow);
      ++screenRow;
    }
    // Esc is asked for after every 16 decoded rows, whether or not they were shown.
    if (row % 16 == 15 && CheckEscapeAbort() != 0) break;
  }
  FreePixelRow(block);
}

void DrawPicturePreview(const std::string& name, int kind, const TBox& box) {
  if (!plat::FileExists(name)) return;
  TCellMatrix matrix;
  if (kind == 0) LoadBmpGreyMatrix(name, false, matrix);
  else if (kind == 1) LoadGifGreyMatrix(name, false, matrix);
  else LoadJpegGreyMatrix(name, false, matrix);
  const int32_t width = matrix.width, height = matrix.height;
  // The matrix must hold all the cells its size promises before any are read; an empty one ends
  // the preview without drawing.
  if (width <= 0 || height <= 0 || matrix.cells.size() < size_t(width) * size_t(height)) return;
  const int bw = BoxWidth(box), bh = BoxHeight(box);
  if (bw <= 2 || bh <= 2) return;
  const double factor = std::min({1.0, double(bw - 2) / width, double(bh - 2) / height});
  const int drawn = std::min<int>(static_cast<int>(std::trunc(width * factor)) + 1, width);
  const std::vector<int32_t> columns = SourceColumns(drawn, factor, width);
  TDibBlock block;
  AllocPixelRow(block, drawn);
  int screenRow = 0;
  for (int32_t row = 0; row < height && screenRow < bh - 2; ++row) {
    // The same choice of rows as in DrawPcxPreview, but the picture is already in memory, so a
    // skipped row costs nothing.
    if (screenRow > row * factor) continue;
    for (int c = 0; c < drawn; ++c) SetPixelRowValue(block, c, GreyPixel(matrix.At(columns[size_t(c)], row)));
    DrawPixelRow(block, 1, 1 + screenRow);
    ++screenRow;
  }
  FreePixelRow(block);
}

// --- STL models --------------------------------------------------------------------------------------

namespace {

constexpr int kStlGrid = 186;         // cells along the longer side of the model
// Lies below the stored heights of 0 to 32000, so the first triangle over a cell wins the max in
// RasteriseStlTriangle, and the painter can tell an empty cell from the lowest point.
constexpr int32_t kNoHeight = -32767;

// Cell tests a preview may spend: a model of many large overlapping
// triangles draws what was rasterised until then.
constexpr int64_t kStlCellBudget = 20000000;

struct TStlGrid {
  double xmin = 0, ymin = 0, zmin = 0, zmax = 0, step = 1;
  int cells = 0, rows = 0;
  int64_t budget = kStlCellBudget;
  std::vector<int16_t> height;  // row 0 at ymin; kNoHeight where no triangle lies
};

// The highest point of the triangle over every cell centre it covers, as a
// 16-bit height from 0 (lowest z of the model) to 32000 (highest).
void RasteriseStlTriangle(TStlGrid& grid, const float* v) {
  const double ax = v[0], ay = v[1], bx = v[3], by = v[4], cx = v[6], cy = v[7];
  // Twice the signed area seen from above. The sign cancels in the weights below, so both
  // directions of winding work. Upright triangles have an area near zero here and are dropped
  // before the division.
  const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
  if (std::fabs(area) < 1e-12) return;
  const double span = grid.zmax - grid.zmin;
  auto cellHeight = [&](double z) {
    // With z from 0 to 10, a height of 2.5 is stored as 8000. A completely flat model gets 16000,
    // the middle of the range.
    return static_cast<int16_t>(span > 0 ? std::clamp(std::nearbyint((z - grid.zmin) * 32000.0 / span), 0.0, 32000.0) : 16000.0);
  };
  const auto [x1, x2] = std::minmax({ax, bx, cx});
  const auto [y1, y2] = std::minmax({ay, by, cy});
  // Takes only grid points inside the triangle's bounds. With step 0.5 and x from 1.2 to 2.3 above
  // xmin, ceil(2.4) = 3 and floor(4.6) = 4, so columns 3 and 4 are tested. A small triangle may
  // lie between grid points and cover none.
  const int c1 = std::max(0, static_cast<int>(std::ceil((x1 - grid.xmin) / grid.step)));
  const int c2 = std::min(grid.cells - 1, static_cast<int>(std::floor((x2 - grid.xmin) / grid.step)));
  const int r1 = std::max(0, static_cast<int>(std::ceil((y1 - grid.ymin) / grid.step)));
  const int r2 = std::min(grid.rows - 1, static_cast<int>(std::floor((y2 - grid.ymin) / grid.step)));
  if (c2 < c1 || r2 < r1) return;
  // Charged with the whole bounding rectangle before the work is done. Once the budget is negative
  // it stays so, and later triangles that cover grid points are skipped as well.
  grid.budget -= int64_t(c2 - c1 + 1) * (r2 - r1 + 1);
  if (grid.budget < 0) return;
  for (int r = r1; r <= r2; ++r) {
    const double py = grid.ymin + r * grid.step;
    for (int c = c1; c <= c2; ++c) {
      const double px = grid.xmin + c * grid.step;
      // The weights of the three corners at this grid point; they add up to 1, and a negative one
      // means that the point lies outside.
      const double wa = ((bx - px) * (cy - py) - (cx - px) * (by - py)) / area;
      const double wb = ((cx - px) * (ay - py) - (ax - px) * (cy - py)) / area;
      const double wc = 1.0 - wa - wb;
      // A small tolerance, so that rounding does not make a point on a shared edge miss both
      // triangles and leave a hole.
      const double eps = -1e-9;
      if (wa < eps || wb < eps || wc < eps) continue;
      const int16_t h = cellHeight(wa * v[2] + wb * v[5] + wc * v[8]);
      int16_t& cell = grid.height[size_t(r) * size_t(grid.cells) + size_t(c)];
      // Keeping the larger height gives the surface seen from above, whatever order the triangles
      // come in.
      cell = std::max(cell, h);
    }
  }
}

// The preview's Esc poll: the file list's own check, without a question.
bool StlPreviewEscape() { return CheckEscapeAbort() != 0; }

// The extents of every sound triangle.
class TStlPreviewBox final : public TStlTriangleSink {
 public:
  void Take(const float* v) override {
    for (int p = 0; p < 3; ++p)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min<double>(lo[k], v[3 * p + k]);
        hi[k] = std::max<double>(hi[k], v[3 * p + k]);
      }
  }
  // Starts inside out, so that the first triangle sets both ends.
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
};

class TStlPreviewRaster final : public TStlTriangleSink {
 public:
  explicit TStlPreviewRaster(TStlGrid& grid) : grid_(grid) {}
  void Take(const float* v) override { RasteriseStlTriangle(grid_, v); }

 private:
  TStlGrid& grid_;
};

// Reads (the model's one STL reader, in memory: no work file) and
// rasterises the model. False when the file gives no preview: it does not
// open, the reading was stopped or no sound triangle spans an area.
bool BuildStlGrid(const std::string& name, TStlGrid& grid, float& width, float& depth) {
  // The scan may change this global, so the old value is put back after each of the two scans; a
  // preview thus leaves no file error behind for other code.
  const int16_t kept = QuietFileError;
  TStlScanInfo info;
  TStlPreviewBox box;
  // The first of two passes: the grid step depends on the extents, which are known only after all
  // triangles have been seen. The second pass fills the grid.
  const bool read = ScanStlFile(name, box, info, false, StlPreviewEscape);
  QuietFileError = kept;
  if (!read || info.aborted || info.triangles == 0) return false;
  const double w = box.hi[0] - box.lo[0], h = box.hi[1] - box.lo[1];
  if (!(w > 0) || !(h > 0)) return false;
  grid.xmin = box.lo[0];
  grid.ymin = box.lo[1];
  grid.zmin = box.lo[2];
  grid.zmax = box.hi[2];
  // Spreads 186 grid points over the longer side. A 370 x 100 model gets step 2, 186 cells and 51
  // rows.
  grid.step = std::max(w, h) / (kStlGrid - 1);
  // The small addition keeps a quotient such as 184.9999999 from losing the last cell.
  grid.cells = std::min(kStlGrid, static_cast<int>(w / grid.step + 1e-6) + 1);
  grid.rows = std::min(kStlGrid, static_cast<int>(h / grid.step + 1e-6) + 1);
  grid.height.assign(size_t(grid.cells) * size_t(grid.rows), int16_t(kNoHeight));
  TStlPreviewRaster raster(grid);
  const bool again = ScanStlFile(name, raster, info, false, StlPreviewEscape);
  QuietFileError = kept;
  if (!again || info.aborted) return false;
  width = static_cast<float>(w);
  depth = static_cast<float>(h);
  return true;
}

}  // namespace

void DrawStlPreview(const std::string& name, const TBox& box, int background, bool label) {
  if (!plat::FileExists(name)) return;
  const int64_t size = GetFileByteSize(name);
  if (size <= 0) return;
  const int width = BoxWidth(box), height = BoxHeight(box);
  if (width <= 0 || height <= 0) return;
  const int fill = background < 0 ? 261 : background;
  // The size is tested before any reading, so a very large model costs only a short text instead
  // of two passes over the file.
  if (size >= kStlPreviewLimit) {
    FillColorRect(0, 0, width, height, GetColorRef(fill));
    SetPenColor(13);
    DrawScreenText(8, 1 + 3, "*too big*");
    return;
  }
  // The model becomes a private height grid: the current relief and the
  // work files are not touched.
  TStlGrid grid;
  float w = 0, d = 0;
  // Comes before the fill, so a model without a preview leaves the box as it was.
  if (!BuildStlGrid(name, grid, w, d)) return;
  FillColorRect(0, 0, width, height, GetColorRef(fill));
  const double factor = std::min({1.0, double(width) / grid.cells, double(height) / grid.rows});
  const int drawn = std::min<int>(static_cast<int>(std::trunc(grid.cells * factor)) + 1, grid.cells);
  const std::vector<int32_t> columns = SourceColumns(drawn, factor, grid.cells);
  const uint32_t none = PixelOfColor(fill);
  TDibBlock block;
  AllocPixelRow(block, drawn);
  for (int i = 0; i < height; ++i) {
    const double s = std::nearbyint(i / factor);
    if (s >= grid.rows) break;
    // The top screen row shows the far side (highest y) of the model.
    const size_t row = size_t(grid.rows - 1 - static_cast<int>(s));
    for (int c = 0; c < drawn; ++c) {
      const int16_t v = grid.height[row * size_t(grid.cells) + size_t(columns[size_t(c)])];
      // Heights of 0 to 32000 become greys of 0 to 255; 16000 gives 127.
      SetPixelRowValue(block, c, v == kNoHeight ? none : GreyPixel(v * 255 / 32000));
    }
    DrawPixelRow(block, 0, i);
  }
  FreePixelRow(block);
  if (label) {
    SetPenColor(1);
    DrawTextSized(6, height - 12, FormatSizeLabel(w, d), 12, 4);
  }
}

// --- SOR engraving programs ----------------------------------------------------------------------------

// The records of a SOR program fitted into the box as the vector painter
// fits a vector file.
static void DrawSorRecords(const std::vector<uint8_t>& records, const TBox& box, int background, bool label) {
  const int32_t count = static_cast<int32_t>(records.size() / 13);
  double xmin = 1e30, ymin = 1e30, xmax = -1e30, ymax = -1e30;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = &records[size_t(i) * 13];
    const double x = F32(p + 1), y = F32(p + 5);
    // A NaN coordinate does not replace a limit in these comparisons. An infinite one does, and
    // the size test after the loop then ends the preview.
    xmin = std::min(xmin, x); xmax = std::max(xmax, x);
    ymin = std::min(ymin, y); ymax = std::max(ymax, y);
  }
  const double w = xmax - xmin, h = ymax - ymin;
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return;
  const int width = BoxWidth(box), height = BoxHeight(box);
  const TVectorFit fit = BeginVectorPreview(width, height, background, xmin, ymin, w, h);
  SetPenColor(274);
  MoveToScreenPoint(0, 0);
  // Starts fresh: this painter gets all the records in one block, so nothing is carried over from
  // elsewhere.
  TCurveWalker walker;
  DrawVectorRecords(fit, records.data(), count, 13, &walker);
  FinishPreviewCurves(fit, walker);
  if (label) DrawSizeLabel(width, static_cast<float>(w), static_cast<float>(h));
}

// The program run by the import's interpreter; its contour records drawn
// (a run that ended early shows what it drew until then).
static void DrawSorInBox(const std::string& name, const TBox& box, int background, bool label) {
  TPreviewFile file(name);
  if (!file.Open()) return;
  // Tested before the text is allocated, because the whole program is held in memory.
  if (file.Size() > kSorMaxProgramBytes) return;
  std::string text(static_cast<size_t>(file.Size()), '\0');
  if (file.ReadAt(0, text.data(), file.Size()) != file.Size()) return;
  TSorRun run;
  run.pollEscape = false;  // a key belongs to the dialog
  InterpretSorProgram(text, run);
  std::vector<uint8_t> records;
  records.reserve(run.records.size() * sizeof(TVectorRecord));
  for (const TVectorRecord& r : run.records) {
    // Only contour points reach the painter, and with them the extent is taken from drawn
    // positions alone.
    if (!IsContourPointType(r.type)) continue;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r);
    // Copies the record's memory as it stands. DrawSorRecords steps through the result by 13
    // bytes, so TVectorRecord must stay packed at that size.
    records.insert(records.end(), bytes, bytes + sizeof r);
  }
  if (records.empty()) return;
  DrawSorRecords(records, box, background, label);
}

void DrawSorPreview(const std::string& name, const TBox& box) { DrawSorInBox(name, box, 261, false); }

// --- stream painters ------------------------------------------------------------------------------------

void DrawPreviewError(plat::TDc& dc) {
  // White copies one pixel to either side of the black text give it an edge that can be read on
  // light and dark backgrounds.
  plat::DcSetBkMode(dc, plat::kBkTransparent);
  plat::DcSetTextColor(dc, plat::Rgb(255, 255, 255));
  plat::DcTextOut(dc, 19, 39, "ERROR !!!");
  plat::DcTextOut(dc, 21, 41, "ERROR !!!");
  plat::DcSetTextColor(dc, plat::Rgb(0, 0, 0));
  plat::DcTextOut(dc, 20, 40, "ERROR !!!");
}

namespace {
TVectorRecord StreamRecord(const uint8_t* p) { return TVectorRecord{p[0], F32(p + 1), F32(p + 5), F32(p + 9)}; }
// Points and starts of a stream preview; arcs and curves come as their points.
bool IsStreamPoint(uint8_t type) {
  return type == kRecLinePoint || type == kRec3DPoint || type == kRecContourStart || type == kRecAltContourStart;
}
}  // namespace

void DrawLg1StreamPreview(plat::TDc& dc, const plat::TRect& rect, const std::string& name) {
  TPreviewFile file(name);
  if (!file.Open()) return;
  // 65520 is 5040 records of 13 bytes, so chunks end on record boundaries; a partial record at the
  // end of the file is dropped by the rounding below.
  constexpr int64_t kChunk = 65520;
  std::vector<uint8_t> chunk(kChunk);
  // The records are read twice: this pass finds the extent of what will be drawn, arcs and curves
  // included, and the second draws it.
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  bool any = false, bad = false;
  std::vector<TPreviewDrawPoint> points;
  TCurveWalker walker;
  for (int64_t at = 0; at < file.Size() && !bad;) {
    const int64_t got = file.ReadAt(at, chunk.data(), kChunk) / 13 * 13;
    if (got <= 0) break;
    for (int64_t i = 0; i < got && !bad; i += 13) {
      points.clear();
      ExpandPreviewRecord(walker, StreamRecord(&chunk[size_t(i)]), points);
      for (const TPreviewDrawPoint& point : points) {
        if (!point.generated && !IsStreamPoint(point.record.type)) continue;
        const double x = point.record.x, y = point.record.y;
        // Negated so that NaN is caught together with huge values. One such point gives up the
        // whole preview and shows the error text.
        if (!(std::fabs(x) <= 1e9) || !(std::fabs(y) <= 1e9)) {
          bad = true;
          break;
        }
        if (!any) { xmin = xmax = x; ymin = ymax = y; any = true; }
        xmin = std::min(xmin, x); xmax = std::max(xmax, x);
        ymin = std::min(ymin, y); ymax = std::max(ymax, y);
      }
    }
    at += got;
  }
  const int pw = rect.right - rect.left - 4, ph = rect.bottom - rect.top - 4;
  if (bad || pw <= 0 || ph <= 0) {
    DrawPreviewError(dc);
    return;
  }
  if (!any) return;
  // The larger of the two scales; the tight axis starts one scale unit
  // before its minimum, the other is centred.
  const double ww = std::max(xmax - xmin, 0.00001), wh = std::max(ymax - ymin, 0.00001);
  const double sx = ww / pw, sy = wh / ph;
  // World units per pixel, the reverse of the factor in TVectorFit, so positions are divided by
  // it.
  const double scale = std::max(sx, sy);
  double ox, oy;
  if (sx >= sy) {
    // With xmin 0, a width and height of 100 and 50 and 100 pixels each way, the scale is 1 and ox
    // is -1, so the left edge lands on pixel 1. The 50 spare rows are split, which puts the top at
    // pixel 26.
    ox = xmin - scale;
    oy = ymax + scale + (ph * scale - wh) / 2;
  } else {
    oy = ymax + scale;
    ox = xmin - scale - (pw * scale - ww) / 2;
  }
  plat::DcSetPen(dc, plat::TPen{plat::kPenSolid, 1, plat::Rgb(0, 0, 0)});
  uint32_t penColour = 0;
  // The first pass left the walker at the end of the file; without a reset the first curve would
  // continue from there.
  walker = TCurveWalker{};
  for (int64_t at = 0; at < file.Size();) {
    const int64_t got = file.ReadAt(at, chunk.data(), kChunk) / 13 * 13;
    if (got <= 0) break;
    for (int64_t i = 0; i < got; i += 13) {
      const uint8_t* p = &chunk[size_t(i)];
      const uint8_t type = p[0];
      if (type == 151) {
        // Record type 151 carries a pen colour in the low three bytes of its last field. The pen
        // is replaced only when the colour changes, and the record itself draws nothing.
        const uint32_t colour = uint32_t(I32(p + 9)) & 0xFFFFFF;
        if (colour != penColour) {
          penColour = colour;
          plat::DcSetPen(dc, plat::TPen{plat::kPenSolid, 1, colour});
        }
        continue;
      }
      points.clear();
      ExpandPreviewRecord(walker, StreamRecord(p), points);
      for (const TPreviewDrawPoint& point : points) {
        const uint8_t kind = point.record.type;
        if (!point.generated && !IsStreamPoint(kind)) continue;
        const int x = ClampPreviewPixel((point.record.x - ox) / scale);
        const int y = ClampPreviewPixel((oy - point.record.y) / scale);
        if (point.generated || kind == kRecLinePoint || kind == kRec3DPoint)
          plat::DcLineTo(dc, x, y);
        else
          plat::DcMoveTo(dc, x, y);
      }
    }
    at += got;
  }
}

void DrawRlfStreamPreview(plat::TDc& dc, const plat::TRect& rect, const std::string& name) {
  TPreviewFile file(name);
  if (!file.Open()) return;
  uint8_t head[kReliefHeaderSize];
  if (file.ReadAt(0, head, kReliefHeaderSize) != kReliefHeaderSize) {
    DrawPreviewError(dc);
    return;
  }
  const int32_t rows = U16(head + 9), cells = U16(head + 11);
  const int32_t low = I16(head + 29), high = I16(head + 31);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // The sizes come from the file and decide how much memory the row takes, so implausible ones end
  // in the error text before anything is allocated.
  if (rows < 2 || rows > 32000 || cells < 2 || cells > 32000 || w <= 0 || h <= 0) {
    DrawPreviewError(dc);
    return;
  }
  // Rows are filled up to 16 bytes, the same rule as in DrawRlfPreview: 13 cells are 26 bytes and
  // are stored as 32.
  const int64_t rowBytes = (int64_t(cells) * 2 + 15) / 16 * 16;
  double step;
  int drawW, drawH, left = 0, top = 0;
  if (cells < rows) {
    // The longer side of the relief fills its side of the rectangle. With 400 rows of 200 cells in
    // a rectangle 150 wide and 100 high, the step is 4, the picture is 50 wide and it starts at x
    // = 50. A step below 1 enlarges small reliefs, unlike the painters above.
    step = double(rows) / h;
    drawH = h;
    drawW = static_cast<int>(cells / step);
    left = (w - drawW) / 2;
  } else {
    step = double(cells) / w;
    drawW = w;
    drawH = static_cast<int>(rows / step);
    top = (h - drawH) / 2;
  }
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
  std::vector<uint8_t> bgra(size_t(std::max(drawW, 0)) * 4);
  int64_t loaded = -1;
  for (int sy = 0; sy < drawH; ++sy) {
    const int64_t source = std::min<int64_t>(static_cast<int64_t>(std::trunc(sy * step)), rows - 1);
    // When a relief is enlarged, several screen rows come from the same stored row, which is then
    // read only once.
    if (source != loaded) {
      if (file.ReadAt(kReliefHeaderSize + source * rowBytes, row.data(), rowBytes) != rowBytes) {
        DrawPreviewError(dc);
        return;
      }
      loaded = source;
    }
    for (int sx = 0; sx < drawW; ++sx) {
      const int64_t c = std::min<int64_t>(static_cast<int64_t>(std::trunc(sx * step)), cells - 1);
      const int32_t v = I16(&row[size_t(c) * 2]);
      int grey = 0;
      // Equal limits would divide by zero, so such a relief stays at grey 0. Cells outside the
      // limits are clamped on the next line.
      if (high != low) grey = static_cast<int>(std::trunc(double(v - low) * 255.0 / double(high - low)));
      const uint8_t g = static_cast<uint8_t>(std::clamp(grey, 0, 255));
      bgra[size_t(sx) * 4] = g;
      bgra[size_t(sx) * 4 + 1] = g;
      bgra[size_t(sx) * 4 + 2] = g;
      bgra[size_t(sx) * 4 + 3] = 0;
    }
    plat::DcDrawPixels32(dc, left, top + sy, drawW, 1, bgra.data());
  }
}

// --- thumbnail forms ---------------------------------------------------------------------------------------

namespace {

// Clips to the box interior, runs the painter on the inset box, gives the
// whole window back.
template <typename TPaint>
void InBox(const TBox& box, TPaint paint) {
  SetClipWindow(box.x1 + 1, box.y1 + 1, box.x2, box.y2);
  // The painter sees a box that starts at (0, 0). A tile of 180 x 124 gives it 179 x 123, the area
  // inside the frame.
  const TBox inner{box.flag, 0, 0, int16_t(box.x2 - box.x1 - 1), int16_t(box.y2 - box.y1 - 1)};
  paint(inner);
  // Runs even when the painter returned early without drawing, so later drawing is not cut to this
  // tile.
  ClipToClientArea();
}

}  // namespace

void DrawVectorFileThumbnail(const std::string& name, const TBox& box) {
  InBox(box, [&](const TBox& b) { DrawVectorFilePreview(name, b, 15, true); });
}

void DrawDrawingThumbnail(const std::string& name, const TBox& box) {
  // A file too short for the head is turned away before the clip window is touched.
  if (GetFileByteSize(name) < kTextJobHeadBytes) return;
  InBox(box, [&](const TBox& b) { DrawDrawingPreview(name, b, 15, true); });
}

void DrawReliefThumbnail(const std::string& name, const TBox& box) {
  InBox(box, [&](const TBox& b) { DrawReliefPreview(name, b); });
}

void DrawFloatReliefThumbnail(const std::string& name, const TBox& box) {
  InBox(box, [&](const TBox& b) { DrawFloatReliefPreview(name, b); });
}

void DrawPackedReliefThumbnail(const std::string& name, const TBox& box) {
  const std::string ext = UpperExtensionOf(name);
  // The other relief forms need no unpacking and go straight to their own painters, so a caller
  // may pass any of the four extensions.
  if (ext == ".HRL") return DrawReliefThumbnail(name, box);
  if (ext == ".HRS") return DrawFloatReliefThumbnail(name, box);
  if (ext == ".RLF") return DrawRlfThumbnail(name, box);
  if (ext != ".HRP" || !plat::FileExists(name)) return;
  // The decoder may use the side panel strip; it is given back afterwards.
  TBitmapHandle strip = 0;
  SaveScreenRectBitmap(MaxX - 166, 0, MaxX, MaxY, strip);
  DecodePackedReliefFile(name, kPackedPreviewRelief);
  if (strip != 0) RestoreScreenRectBitmap(MaxX - 166, 0, strip);
  // The unpacked relief is an ordinary one and is drawn by the usual painter. The work file has a
  // fixed name, so it is deleted after drawing, and two of these previews must not run at the same
  // time.
  DrawReliefThumbnail(kPackedPreviewRelief, box);
  DeleteFileIfExists(kPackedPreviewRelief);
}

void DrawPcxThumbnail(const std::string& name, const TBox& box) {
  InBox(box, [&](const TBox& b) { DrawPcxPreview(name, b); });
}

void DrawPictureThumbnail(const std::string& name, int kind, const TBox& box) {
  InBox(box, [&](const TBox& b) { DrawPicturePreview(name, kind, b); });
}

void DrawRlfThumbnail(const std::string& name, const TBox& box) {
  InBox(box, [&](const TBox& b) { DrawRlfPreview(name, b); });
}

void DrawStlThumbnail(const std::string& name, const TBox& box) {
  InBox(box, [&](const TBox& b) { DrawStlPreview(name, b, 15, true); });
}

void DrawSorThumbnail(const std::string& name, const TBox& box) {
  // Calls the shared painter directly, because DrawSorPreview is fixed to background 261 without a
  // size label.
  InBox(box, [&](const TBox& b) { DrawSorInBox(name, b, 15, true); });
}
