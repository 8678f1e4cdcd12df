// Printing the drawing: the print settings and their forms, the page drawn
// into a frame buffer of the printer's size, and the print commands.
//
// Sections: the page surface and record colours; record blocks and the
// fill groups; field helpers; settings; forms; the page; drawing kinds;
// commands.
#include "commands/printing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/byte_values.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/print_jobs.h"
#include "frame/quiet_files.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/model_hooks.h"
#include "model/vector_store.h"
#include "platform/full_disk.h"
#include "platform/window.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/contour_area.h"
#include "view/curves_to_lines.h"
#include "view/relief_palette.h"
#include "view/view_transform.h"
#include "view/wide_lines.h"

namespace {

// Draws a vector file into a frame buffer in place of the window and sends the result to the
// printer or to a picture file. The print commands check the record count, ask the user where
// needed and open a page with BeginPrinterPage, which redirects drawing; they then set page
// rectangle and scale, draw, and finish with EndPrinterPage. The picture export draws in the same
// way into a bitmap of the size in the settings. gPage holds the one open page, and the view state
// is saved before it is changed and restored after drawing.
constexpr int kBlock3Size = 121;
constexpr int32_t kPrintBlockRecords = 5000;
constexpr double kMmPerInch = 25.4;
constexpr double kClosedDistance = 0.001;
constexpr int kPageWhite = 15;
constexpr int kPageBlack = 0;
constexpr int kFixedBlack = -274;  // black that layer and colour records do not change
constexpr int kLabelLeft = 60;
constexpr int kLabelAbove = 120;
constexpr int kLabelHeight = 60;
constexpr int kLabelWidth = 36;
constexpr int kPromptColour = 12;  // red strip
constexpr int kPromptText = 261;   // white text
constexpr int kToolWidthFlags = 16;  // the tool of the current layer's number
constexpr double kMaxPageSidePx = 16000;   // well inside the +-32000 of the screen transform
constexpr double kMaxPagePixels = 60e6;  // 240 MB of frame buffer

// The page being printed: its document, the frame buffer drawn into and the
// surface it replaced.
struct TPrinterPage {
  // 0 means that no page is open; EndPrinterPage tests it and sets it back to 0.
  TPrinterDc dc = 0;
  TPrinterDocument doc;
  TDrawingBitmap surface;
};
// Only one page can be open at a time, as a second BeginPrinterPage would overwrite the first
// one's document and surface.
TPrinterPage gPage;

float ReadFloat(const uint8_t* p) { return ValueAt<float>(p); }
int16_t ReadInt16(const uint8_t* p) { return ValueAt<int16_t>(p); }

int16_t Clamp16(int v, int lo, int hi) { return int16_t(std::clamp(v, lo, hi)); }

// Makes the frame buffer the drawing surface (as a picture drawing does).
void RedirectToPage(TDrawingBitmap& surface, int width, int height) {
  RedirectDrawingToBitmap(surface, width, height);
}

void ReturnSurfaceToWindow(TDrawingBitmap& surface) {
  // Does nothing once the surface has been returned. The pixels stay in surface, because
  // EndPrinterPage still has to print them.
  if (!surface.active) return;
  plat::TDc& dc = plat::WindowDc();
  dc.target = surface.savedTarget;
  plat::DcSetViewportOrigin(dc, 0, 0);
  plat::DcResetClip(dc);
  surface.active = false;
}

// The graphic window and the drawing area become the rectangle (right and
// bottom edges as the page fit counts them).
void SetPageWindow(int left, int top, int right, int bottom) {
  // The values must fit in int16_t. The limit of 16000 per page side leaves some room for a
  // negative margin, which pushes the rectangle beyond the page.
  DrawingArea = TLayoutRect{1, int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
  MaxX = int16_t(right);
  MaxY = int16_t(bottom);
}

void FillPageWhite(int width, int height) {
  SetFillBrush(0, kPageWhite);
  SetPenStyle(0, 0xFFFF, 1);
  FillScreenRect(0, 0, width - 1, height - 1);
}

// The colour a layer or colour record gives the pen (black without colour).
int RecordColour(const TVectorRecord& r, bool inColour, bool& changes) {
  changes = false;
  if (r.type == kRecLayer) {
    const float x = r.x;
    // Written as a negated range test so that a NaN is rejected too before the cast to int.
    // changes stays false, and the callers then leave the pen as it is.
    if (!(x >= 0 && x <= float(kMaxLayerNumber))) return 0;
    changes = true;
    // A layer number above HighestLayer takes the colour of HighestLayer.
    const int layer = std::min(int(x), int(HighestLayer));
    return inColour ? MapLayerToColorIndex(layer) : kPageBlack;
  }
  if (r.type == kRecToolColour) {
    changes = true;
    return inColour ? GetRecordColorIndex(r) : kPageBlack;
  }
  return 0;
}

// The copy of a drawing with its arcs and curves as line points, which the
// page is drawn from.
constexpr const char* kPrintLinesFile = "VekPrLn.TMP";

template <typename F>
bool ForEachRecordBlockAsStored(const std::string& name, F f);

// Reads the file block by block; f gets each block. Arcs and curves come as
// the line points along them. False when it cannot be opened.
template <typename F>
bool ForEachRecordBlock(const std::string& name, F f) {
  if (!FileHoldsCurveRecords(name)) return ForEachRecordBlockAsStored(name, f);
  // Cleared before, so that only an error of this conversion counts, and again after it, so that a
  // failed copy is not taken for an error of the printing.
  QuietFileError = 0;
  const bool converted = ConvertCurvesToLines(name, kPrintLinesFile, -1, 0) > 0 && QuietFileError == 0;
  QuietFileError = 0;
  // Without the copy (no file slot, a full disk) the lines are drawn as they stand.
  const bool read = converted ? ForEachRecordBlockAsStored(kPrintLinesFile, f) : ForEachRecordBlockAsStored(name, f);
  DeleteFileQuiet(kPrintLinesFile);
  return read;
}

template <typename F>
bool ForEachRecordBlockAsStored(const std::string& name, F f) {
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 0);
  // Slot 0 means the file was not opened, the one case that gives false; a callback that stops the
  // reading still gives true.
  if (slot == 0) return false;
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  std::vector<TVectorRecord> records(kPrintBlockRecords);
  for (;;) {
    int32_t read = 0;
    ReadDataFileSlot(slot, buffer, kPrintBlockRecords, read);
    if (read <= 0) break;
    std::memcpy(records.data(), buffer.bytes.data(), size_t(read) * sizeof(TVectorRecord));
    // A block shorter than 5000 records is the last. The callback ends the reading early by
    // returning false.
    if (!f(records.data(), read) || read < kPrintBlockRecords) break;
  }
  CloseDataFileSlot(slot);
  AllocRecordBuffer(1, buffer, 0);
  return true;
}

bool IsPoint(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint; }

// The contours of one colour, collected for the fill.
struct TFillGroup {
  // The RAM file belongs to the caller and is only referenced, so its memory outlives the group.
  explicit TFillGroup(TRamFile& kept) : ram(kept) {}
  TRamFile& ram;
  std::vector<TVectorRecord> contour;
  int colour = kPageBlack;
  // Set when a contour could not be kept whole; Fill then skips the filling, and the group appears
  // as outlines only.
  bool failed = false;

  // Draws the contour held; a closed one (end within 0.001 mm of the start,
  // more than 2 points) gets its closing line and joins the group.
  void EndContour() {
    if (contour.size() >= 2) {
      const TVectorRecord& a = contour.front();
      const TVectorRecord& b = contour.back();
      const double dx = double(b.x) - double(a.x), dy = double(b.y) - double(a.y);
      // Floats are coarse at large coordinates, so the limit grows with them. At 10000 the float
      // step is about 0.00098, which raises the limit from 0.001 to about 0.003; the 1.0f keeps
      // the step from vanishing near 0.
      const float size = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), 1.0f});
      const double ulp = double(std::nextafter(size, 2 * size) - size);
      const bool closed = contour.size() > 2 && std::sqrt(dx * dx + dy * dy) <= kClosedDistance + 2 * ulp;
      // Ends that differ only within the limit get an exact closing point, which keeps b's z. The
      // references a and b must not be used after push_back, which may move the records.
      if (closed && (b.x != a.x || b.y != a.y)) contour.push_back(TVectorRecord{kRecLinePoint, a.x, a.y, b.z});
      MoveToWorldPoint(contour[0].x, contour[0].y);
      for (size_t i = 1; i < contour.size(); ++i) LineToWorldPoint(contour[i].x, contour[i].y);
      if (closed && !failed) {
        // A contour that follows a colour record can begin with a plain point, so its first record
        // is made a contour start to keep it apart from the contour before it.
        contour[0].type = kRecContourStart;
        int32_t written = 0;
        WriteRamFile(ram, contour.data(), int32_t(contour.size()), written);
        if (written != int32_t(contour.size())) failed = true;
      }
    }
    contour.clear();
  }

  // Fills what was collected in the group's colour and empties the group.
  void Fill() {
    // The last contour is still held in memory and has to be drawn and added before the fill.
    EndContour();
    if (ram.recordCount > 0 && !failed) {
      uint8_t error = 0;
      double sum = 0;
      // The last argument is the height of one pixel in world units, 0.05 mm at 20 pixels per mm.
      ScanFillRamContours(error, ram, colour, sum, false, 1.0 / double(ViewScaleY));
    }
    EmptyRamFileKeepingBlocks(ram);
    failed = false;
  }
};

// The contours of the fill groups, kept with their memory from one group
// and page to the next; given back when the document ends.
TRamFile FillRam;

void ReleaseFillBuffers() {
  FreeRamFile(FillRam);
  ReleaseScanFillBuffers();
}

// Draws by the drawing kind of the settings.
void DrawByKind(const std::string& name, const TPrintSettings& s) {
  // Any value other than B and J, also an unset byte, draws plain lines.
  if (s.drawingKind == 'B') {
    DrawFileWithToolWidth(name, s);
  } else if (s.drawingKind == 'J') {
    DrawFilledFile(name, s);
  } else {
    DrawFileWithLineWidth(name, s);
  }
}

void FillYesNoField(TInputField& f, int16_t caption, char value) {
  f.caption = GetMessageText(caption, -kInputCaptionMax);
  f.kind = 'B';
  f.value = value == 'J' ? 1.0f : 0.0f;
  f.width = 1;
}

void FillIntegerField(TInputField& f, int16_t caption, int value, int lo, int hi, int width) {
  f.caption = GetMessageText(caption, -kInputCaptionMax);
  f.kind = 'I';
  f.value = float(value);
  f.lowerLimit = float(lo);
  f.upperLimit = float(hi);
  f.width = uint8_t(width);
}

void FillKindField(TInputField& f, char kind) {
  f.caption = GetMessageText(kDrawingKindMessage, -kInputCaptionMax);
  f.kind = 'A';
  // B, J and N become choices 1, 2 and 3; KindOfField turns them back, so both must change
  // together.
  f.value = kind == 'B' ? 1.0f : (kind == 'J' ? 2.0f : 3.0f);
  f.lowerLimit = 1;
  f.upperLimit = 3;
  f.width = 18;
  // Allocated here and freed by FreeChoiceLists; each form must call that after it has run.
  NewFieldChoiceList(f.choiceList);
  for (int option = 1; option <= 3; ++option)
    SetFieldChoiceOption(*f.choiceList, option, GetMessageText(int16_t(kDrawingKindMessage + option), -20));
}

char KindOfField(const TInputField& f) {
  const long v = std::lround(f.value);
  return v == 1 ? 'B' : (v == 2 ? 'J' : 'N');
}

void FreeChoiceLists(TInputField (&fields)[kInputFieldEntries]) {
  for (TInputField& f : fields) {
    delete f.choiceList;
    f.choiceList = nullptr;
  }
}

std::string UpperText(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string ExtensionOf(const std::string& upperName) {
  const size_t dot = upperName.find_last_of('.');
  const size_t slash = upperName.find_last_of("\\/:");
  // A dot in a folder name is no extension: for A.B/PLAN the last dot stands before the last slash
  // and the result is empty, while PLAN.V2.BMP gives .BMP.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return upperName.substr(dot);
}

}  // namespace

// --- settings -----------------------------------------------------------------------------
void ReadPrintSettings(TPrintSettings& s) {
  // The settings lie in bytes 64 to 80 of the block: four letters, the margin as a float at 68, a
  // letter at 72 and four 16-bit numbers from 73. StorePrintSettings must use the same offsets.
  uint8_t b[kBlock3Size] = {};
  GetParamBlock(kPrintSettingsBlock, b, kBlock3Size);
  s.fitToPage = char(b[64]);
  s.drawingKind = char(b[65]);
  s.frame = char(b[66]);
  s.label = char(b[67]);
  s.margin = ReadFloat(b + 68);
  // clamp passes a NaN through, so a margin that is not finite is replaced first.
  if (!std::isfinite(s.margin)) s.margin = 0;
  s.margin = std::clamp(s.margin, -100.0f, 100.0f);
  s.inColour = char(b[72]);
  s.lineWidth = Clamp16(ReadInt16(b + 73), 1, 100);
  s.pictureWidth = Clamp16(ReadInt16(b + 75), 10, 10000);
  s.pictureHeight = Clamp16(ReadInt16(b + 77), 10, 10000);
  s.jpegQuality = Clamp16(ReadInt16(b + 79), 1, 100);
}

void StorePrintSettings(const TPrintSettings& s) {
  uint8_t b[kBlock3Size] = {};
  // Read first, so that the bytes of the block that hold other values are written back unchanged.
  GetParamBlock(kPrintSettingsBlock, b, kBlock3Size);
  b[64] = uint8_t(s.fitToPage);
  b[65] = uint8_t(s.drawingKind);
  b[66] = uint8_t(s.frame);
  b[67] = uint8_t(s.label);
  std::memcpy(b + 68, &s.margin, 4);
  b[72] = uint8_t(s.inColour);
  std::memcpy(b + 73, &s.lineWidth, 2);
  std::memcpy(b + 75, &s.pictureWidth, 2);
  std::memcpy(b + 77, &s.pictureHeight, 2);
  std::memcpy(b + 79, &s.jpegQuality, 2);
  PutParamBlock(kPrintSettingsBlock, b, kBlock3Size);
}

// --- forms ----------------------------------------------------------------------------------
bool EditPrintSettings(TPrintSettings& s) {
  TInputField f[kInputFieldEntries];
  FillYesNoField(f[0], kFitToPageMessage, s.fitToPage);
  FillKindField(f[1], s.drawingKind);
  FillYesNoField(f[2], kFrameMessage, s.frame);
  // Only N counts as no for the label and the colour, as in the drawing code, so any other stored
  // byte is shown as yes.
  FillYesNoField(f[3], kLabelMessage, s.label == 'N' ? 'N' : 'J');
  f[4] = MessageRealField(kMarginMessage, s.margin, -100, 100);
  FillYesNoField(f[5], kColourMessage, s.inColour == 'N' ? 'N' : 'J');
  FillIntegerField(f[6], kLineWidthMessage, s.lineWidth, 1, 100, 3);
  const uint8_t code = RunInputForm(GetMessageLine(kPrintTitleMessage), f, 7);
  // The choice is read and the list freed before the cancel test, so both ways out release it.
  const char kind = KindOfField(f[1]);
  FreeChoiceLists(f);
  // Code 3 leaves s and the stored block untouched.
  if (code == 3) return false;
  s.fitToPage = char(YesNoFieldValue(f[0]));
  s.drawingKind = kind;
  s.frame = char(YesNoFieldValue(f[2]));
  s.label = char(YesNoFieldValue(f[3]));
  s.margin = std::clamp(TakenFieldValue(f[4], s.margin), -100.0f, 100.0f);
  s.inColour = char(YesNoFieldValue(f[5]));
  s.lineWidth = Clamp16(RoundedFieldValue(f[6], s.lineWidth), 1, 100);
  StorePrintSettings(s);
  return true;
}

bool EditBitmapExportSettings(TPrintSettings& s, const std::string& fileName) {
  // The quality field exists only for .JPG, as the fifth field; for other pictures f[4] is not
  // part of the form and the stored quality is kept.
  const bool jpeg = ExtensionOf(UpperText(fileName)) == ".JPG";
  TInputField f[kInputFieldEntries];
  FillKindField(f[0], s.drawingKind);
  FillIntegerField(f[1], kLineWidthMessage, s.lineWidth, 1, 100, 3);
  FillIntegerField(f[2], kPictureWidthMessage, s.pictureWidth, 10, 10000, 5);
  FillIntegerField(f[3], kPictureHeightMessage, s.pictureHeight, 10, 10000, 5);
  if (jpeg) FillIntegerField(f[4], kJpegQualityMessage, s.jpegQuality, 1, 100, 3);
  const uint8_t code = RunInputForm(GetMessageLine(kPictureTitleMessage), f, jpeg ? 5 : 4);
  const char kind = KindOfField(f[0]);
  FreeChoiceLists(f);
  if (code == 3) return false;
  s.drawingKind = kind;
  s.lineWidth = Clamp16(RoundedFieldValue(f[1], s.lineWidth), 1, 100);
  s.pictureWidth = Clamp16(RoundedFieldValue(f[2], s.pictureWidth), 10, 10000);
  s.pictureHeight = Clamp16(RoundedFieldValue(f[3], s.pictureHeight), 10, 10000);
  if (jpeg) s.jpegQuality = Clamp16(RoundedFieldValue(f[4], s.jpegQuality), 1, 100);
  StorePrintSettings(s);
  return true;
}

// --- the page ---------------------------------------------------------------------------------
bool BeginPrinterPage(int& width, int& height, int& dpiX, int& dpiY) {
  gPage.doc = TPrinterDocument{};
  gPage.doc.clip = 1;
  gPage.dc = BeginPrinterDocument(gPage.doc);
  // On failure nothing has been redirected, so the caller returns without EndPrinterPage.
  if (!gPage.dc) return false;
  // The page is drawn at the printer's resolution unless that would take a
  // side beyond the screen coordinates or an unreasonable amount of memory;
  // then at a lower one, and the picture is scaled onto the page.
  const double w = gPage.doc.pageWidthPx, h = gPage.doc.pageHeightPx;
  // A page of 10000 x 15000 pixels has 150 million, so f is the root of 60 / 150, about 0.632, and
  // the buffer becomes 6324 x 9486.
  const double f = std::min({1.0, kMaxPageSidePx / std::max(w, h), std::sqrt(kMaxPagePixels / (w * h))});
  width = std::max(1, int(w * f));
  height = std::max(1, int(h * f));
  // The resolution is reduced with the size, so that lengths in mm come out right: 1200 dpi on
  // that page becomes 759.
  dpiX = std::max(1, int(std::lround(gPage.doc.dpiX * width / w)));
  dpiY = std::max(1, int(std::lround(gPage.doc.dpiY * height / h)));
  RedirectToPage(gPage.surface, width, height);
  return true;
}

bool EndPrinterPage() {
  if (!gPage.dc) return false;
  ReturnSurfaceToWindow(gPage.surface);
  const plat::TFrameBuffer& fb = gPage.surface.pixels;
  // The frame buffer's pixels are 0x00RRGGBB words: blue, green, red, unused in memory.
  plat::PrintDrawPixels32(gPage.dc, 0, 0, gPage.doc.pageWidthPx, gPage.doc.pageHeightPx, fb.width, fb.height,
                          reinterpret_cast<const uint8_t*>(fb.pixels.data()));
  gPage.surface.pixels = plat::TFrameBuffer{};
  const bool ok = EndPrinterDocument(gPage.dc);
  gPage.dc = 0;
  ReleaseFillBuffers();
  return ok;
}

void FitExtentToPage(const TExtentsPair& extent, int fitMargin) {
  const double h = double(DrawingArea.y2) - DrawingArea.y1;
  const double w = double(DrawingArea.x2) - DrawingArea.x1;
  if (!(w > 0) || !(h > 0)) return;
  const double x1 = extent.minCorner.x, y1 = extent.minCorner.y;
  // a is the height the extent would need if its width filled the window, so the larger of a and b
  // decides. For a window of 1000 x 500 and an extent of 100 x 80 from 0, a is 50 and b is 80:
  // without margin the scale is 6.25 and the world window becomes 160 x 80.
  const double a = (double(extent.maxCorner.x) - x1) * h / w;
  const double b = double(extent.maxCorner.y) - y1;
  const double m = std::max(a, b);
  // An extent without size would divide by zero; the view stays as it was.
  if (!(m > 0.001) || !std::isfinite(m)) return;
  const double scale = (h - fitMargin) / m;
  ViewScaleX = ViewScaleY = float(scale);
  // The extent's lower left corner is pinned to the window's, so spare room ends up on the right
  // or at the top.
  WorldXMin = float(x1);
  WorldYMin = float(y1);
  WorldXMax = float(x1 + w / scale);
  WorldYMax = float(y1 + h / scale);
  CurrentViewExtent = extent;
  WorldPenX = WorldPenY = 0;
}

// --- drawing kinds ----------------------------------------------------------------------------
void DrawFileWithLineWidth(const std::string& name, const TPrintSettings& s) {
  const bool inColour = s.inColour != 'N';
  SetPenStyle(0, 0xFFFF, s.lineWidth);
  SetDrawColorAndMode(plat::kRopCopy, kPageBlack);
  MoveToWorldPoint(0, 0);
  ForEachRecordBlock(name, [&](const TVectorRecord* recs, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const TVectorRecord& r = recs[i];
      if (IsPoint(r.type)) {
        LineToWorldPoint(r.x, r.y);
      } else if (r.type == kRecContourStart) {
        MoveToWorldPoint(r.x, r.y);
      } else {
        bool changes = false;
        const int colour = RecordColour(r, inColour, changes);
        if (changes) SetPenColor(colour);
      }
    }
    return ErrorCode <= 0;
  });
  SetPenStyle(0, 0xFFFF, 1);
}

void DrawFilledFile(const std::string& name, const TPrintSettings& s) {
  const bool inColour = s.inColour != 'N';
  SetPenStyle(0, 0xFFFF, 1);
  SetDrawColorAndMode(plat::kRopCopy, kPageBlack);
  TFillGroup group(FillRam);
  EmptyRamFileKeepingBlocks(group.ram);
  bool stopped = false;
  ForEachRecordBlock(name, [&](const TVectorRecord* recs, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const TVectorRecord& r = recs[i];
      if (r.type == kRecContourStart) {
        group.EndContour();
        group.contour.push_back(r);
      } else if (IsPoint(r.type)) {
        // A point that is not finite is left out, and the contour runs straight on to the next
        // one.
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        group.contour.push_back(r);
      } else {
        bool changes = false;
        const int colour = RecordColour(r, inColour, changes);
        if (!changes) continue;
        // The order matters: Fill still draws in the old colour, so the new one may be set only
        // afterwards.
        group.Fill();
        group.colour = colour;
        SetDrawColorAndMode(plat::kRopCopy, colour);
      }
    }
    // The user can stop once per block of records; the contours still held are then dropped
    // unfilled.
    stopped = ScanErrorCode == kScanEscaped || (ModelUiDoor.checkEscape != nullptr && ModelUiDoor.checkEscape());
    return !stopped;
  });
  if (!stopped) group.Fill();
  EmptyRamFileKeepingBlocks(group.ram);
  SetPenStyle(0, 0xFFFF, 1);
}

void DrawFileWithToolWidth(const std::string& name, const TPrintSettings& s) {
  const int colour = s.inColour == 'N' ? kFixedBlack : kPageBlack;
  if (!FileHoldsCurveRecords(name)) {
    PreviewToolWidth(name, kToolWidthFlags, colour);
    return;
  }
  // PreviewToolWidth takes a file name rather than blocks, so the curves are converted here in the
  // same way as in ForEachRecordBlock.
  QuietFileError = 0;
  const bool converted = ConvertCurvesToLines(name, kPrintLinesFile, -1, 0) > 0 && QuietFileError == 0;
  QuietFileError = 0;
  PreviewToolWidth(converted ? kPrintLinesFile : name, kToolWidthFlags, colour);
  DeleteFileQuiet(kPrintLinesFile);
}

void DrawPageFrame(const TPrintSettings& s) {
  if (s.frame != 'J') return;
  SetPenStyle(0, 0xFFFF, s.lineWidth);
  SetDrawColorAndMode(plat::kRopCopy, kPageBlack);
  const TExtentsPair& a = LayoutArea;
  MoveToWorldPoint(a.minCorner.x, a.minCorner.y);
  LineToWorldPoint(a.maxCorner.x, a.minCorner.y);
  LineToWorldPoint(a.maxCorner.x, a.maxCorner.y);
  LineToWorldPoint(a.minCorner.x, a.maxCorner.y);
  LineToWorldPoint(a.minCorner.x, a.minCorner.y);
  SetPenStyle(0, 0xFFFF, 1);
}

std::string PageLabelText(const std::string& drawingName, const TExtentsPair& layout) {
  const float w = layout.maxCorner.x - layout.minCorner.x;
  const float h = layout.maxCorner.y - layout.minCorner.y;
  // A layout of 300 x 200 gives the name in square brackets, then {300.000mm x 200.000mm}.
  return "[" + drawingName + "]  {" + FormatRealText(1, 3, w) + "mm x " + FormatRealText(1, 3, h) + "mm" + "}";
}

void DrawPageLabel(const TPrintSettings& s) {
  if (s.label == 'N') return;
  SetDrawColorAndMode(plat::kRopCopy, kPageBlack);
  const std::string text = PageLabelText(ReadParamNameBlock(26), LayoutArea);
  // Placed from the lower left corner of the page rectangle and sized in pixels, so its size on
  // paper depends on the page's resolution.
  DrawTextSized(DrawingArea.x1 + kLabelLeft, DrawingArea.y2 - kLabelAbove, text, kLabelHeight, kLabelWidth);
}

void DrawFileAtDeviceScale(const std::string& name) {
  const double pxX = ViewScaleX, pxY = ViewScaleY;
  const int left = DrawingArea.x1, bottom = DrawingArea.y2;
  SetPenStyle(0, 0xFFFF, 1);
  SetDrawColorAndMode(plat::kRopCopy, kPageBlack);
  auto at = [&](const TVectorRecord& r, int& sx, int& sy) {
    // World 0,0 lies in the lower left corner and y is turned over: at 10 pixels per mm the point
    // 25, 40 lands 250 to the right of left and 400 above bottom. The clamp keeps far points
    // within the screen coordinates.
    const int32_t x = RoundNearest(double(r.x) * pxX), y = RoundNearest(double(r.y) * pxY);
    sx = int(std::clamp<int64_t>(int64_t(x) + left, -32000, 32000));
    sy = int(std::clamp<int64_t>(int64_t(bottom) - y, -32000, 32000));
  };
  ForEachRecordBlock(name, [&](const TVectorRecord* recs, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const TVectorRecord& r = recs[i];
      int sx = 0, sy = 0;
      if (IsPoint(r.type) || r.type == kRecContourStart) {
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        at(r, sx, sy);
        if (r.type == kRecContourStart) {
          MoveToScreenPoint(sx, sy);
        } else {
          LineToScreenPoint(sx, sy);
        }
      } else {
        bool changes = false;
        const int colour = RecordColour(r, true, changes);
        if (changes) SetPenColor(colour);
      }
    }
    return ErrorCode <= 0;
  });
}

// --- commands -----------------------------------------------------------------------------------
bool IsPictureFileName(const std::string& name) {
  const std::string ext = ExtensionOf(UpperText(name));
  return ext == ".BMP" || ext == ".GIF" || ext == ".JPG";
}

void PrintVectorDrawing() {
  if (CountFileRecords(kVectorStoreName) < 2) return;
  TPrintSettings s;
  ReadPrintSettings(s);
  // A confirmed form stores the settings at once, so they are kept even if the printer dialog is
  // then cancelled.
  if (!EditPrintSettings(s)) return;
  TPrinterSetupRequest request;
  request.noSelection = 1;
  request.setUp = 1;
  if (!RunPrinterSetupDialog(request)) return;
  ShowPromptLine(-1, GetMessageLine(kPrintTitleMessage), kPromptColour, kPromptText);
  PrintDrawingPage(kVectorStoreName, s);
  DrawPanelBackground();
}

bool PrintDrawingPage(const std::string& name, const TPrintSettings& s) {
  int width = 0, height = 0, dpiX = 0, dpiY = 0;
  // From here to EndPrinterPage there must be no early return, since drawing goes to the page and
  // the document is open.
  if (!BeginPrinterPage(width, height, dpiX, dpiY)) return false;
  InitScreenPalette();
  FillPageWhite(width, height);
  const double pxmmX = dpiX / kMmPerInch, pxmmY = dpiY / kMmPerInch;
  // A margin of 10 mm at 254 dpi is 100 pixels on each side. A negative one makes the usable area
  // larger than the page.
  const int mx = RoundNearest(double(s.margin) * pxmmX), my = RoundNearest(double(s.margin) * pxmmY);
  const int usableW = width - 2 * mx, usableH = height - 2 * my;

  TExtentsPair extent = LayoutArea;
  const double areaW = double(extent.maxCorner.x) - extent.minCorner.x;
  const double areaH = double(extent.maxCorner.y) - extent.minCorner.y;
  double growX, growY;
  if (s.fitToPage == 'N') {
    // True scale: the page's usable size round the layout area, centred.
    growX = (usableW / pxmmX - areaW) / 2;
    // For 190 mm of usable height and a layout of 100, 45 is added at each end. A layout larger
    // than the page gives a negative value, and its edges are cut off.
    growY = (usableH / pxmmY - areaH) / 2;
  } else {
    // Fitting leaves 1 percent of the layout free at each edge, on top of FitMargin.
    growX = areaW * 0.01;
    growY = areaH * 0.01;
  }
  extent.minCorner.x = float(extent.minCorner.x - growX);
  extent.maxCorner.x = float(extent.maxCorner.x + growX);
  extent.minCorner.y = float(extent.minCorner.y - growY);
  extent.maxCorner.y = float(extent.maxCorner.y + growY);

  TViewState saved;
  // Saved before the page window and the scale overwrite the view, so that the window can be drawn
  // as before.
  SaveViewState(saved);
  SetPageWindow(mx, my, mx + usableW, my + usableH);
  // True scale keeps no fit margin: a millimetre is a millimetre on paper.
  FitExtentToPage(extent, s.fitToPage == 'N' ? 0 : FitMargin);
  DrawByKind(name, s);
  DrawPageFrame(s);
  DrawPageLabel(s);
  RestoreViewState(saved);
  return EndPrinterPage();
}

void PrintFileAtRealSize(const std::string& name, bool skipDialog) {
  // The file that is printed is the one whose size is tested.
  if (CountFileRecords(name) <= 1) return;
  if (!skipDialog) {
    TPrinterSetupRequest request;
    request.noSelection = 1;
    request.setUp = 1;
    if (!RunPrinterSetupDialog(request)) return;
  }
  int width = 0, height = 0, dpiX = 0, dpiY = 0;
  if (!BeginPrinterPage(width, height, dpiX, dpiY)) return;
  InitScreenPalette();
  FillPageWhite(width, height);
  TViewState saved;
  SaveViewState(saved);
  SetPageWindow(0, 0, width, height);
  // Takes the scale straight from the resolution: 254 dpi gives 10 pixels per mm. The world limits
  // are not set, as DrawFileAtDeviceScale does its own transform from the scale and DrawingArea.
  ViewScaleX = float(dpiX / kMmPerInch);
  ViewScaleY = float(dpiY / kMmPerInch);
  DrawFileAtDeviceScale(name);
  RestoreViewState(saved);
  EndPrinterPage();
}

void ExportViewAsBitmap(const std::string& name) {
  if (CountFileRecords(name) <= 1) return;
  const std::string picture = ChooseFileInKeptFolder(kBitmapExportFolderBlock, ".BMP", kBitmapExportDialogKind, 1);
  if (picture.empty()) return;
  DrawPanelBackground();

  const std::string ext = ExtensionOf(UpperText(picture));
  if (!IsPictureFileName(picture)) {
    // Only these three can be written: anything else is refused, not skipped.
    ShowTitledMessage(GetMessageLine(kPictureKindRefusedMessage) + "\r\n" + picture);
    return;
  }
  ShowPromptLine(1, GetMessageText(kOutputMessage, -39) + " Bitmap " + ext.substr(1), kPromptColour, kPromptText);
  TPrintSettings s;
  ReadPrintSettings(s);
  if (!EditBitmapExportSettings(s, picture)) return;
  // A save that met a full disk has told it, naming the picture: its error
  // code asks for no second word.
  const uint64_t fullDiskWrites = plat::gFullDiskWrites;
  if (!SaveViewPicture(name, picture, s) && plat::gFullDiskWrites != fullDiskWrites) ErrorCode = 0;
}

bool SaveViewPicture(const std::string& name, const std::string& picture, const TPrintSettings& s) {
  TDrawingBitmap bitmap;
  RedirectDrawingToBitmap(bitmap, s.pictureWidth, s.pictureHeight);
  InitScreenPalette();
  FillPageWhite(s.pictureWidth, s.pictureHeight);
  TViewState saved;
  SaveViewState(saved);
  SetPageWindow(0, 0, s.pictureWidth, s.pictureHeight);
  FitExtentToPage(LayoutArea, FitMargin);
  DrawByKind(name, s);
  RestoreViewState(saved);
  return SaveDrawingBitmapFile(picture, s.jpegQuality, bitmap);
}
