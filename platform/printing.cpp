// Printers through CUPS, pages through cairo's PDF surface.
//
// Sections: the server's texts (paper names, resolutions); destinations (the
// server, the fake table, the file destination); the page device (metrics,
// document and page, drawing); the hand-over of the job.
#include "platform/printing.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/backend.h"
#include "platform/files.h"

namespace plat {

// Turns drawing calls in printer pixels into a PDF held in memory and hands it to a CUPS queue. A
// caller creates a device for a destination, starts the document, starts, draws and ends its
// pages, ends the document, submits it or takes the bytes, and deletes the device. Starting or
// ending a page, ending the document and submitting return 0 when called out of turn. Open devices
// live in gPrinting under integer handles; a fake table set there replaces the server for both
// listing and submitting.
std::vector<TFakePrintJob> gFakePrintJobs;
// Cleared at the start of both submit functions, so a text here belongs to the latest attempt.
// SubmitPrintDocument leaves it empty when it returns 0 for an unfinished document or a file
// destination.
std::string LastPrintFailure;
TLazyLibrary CupsLibrary{"libcups.so.2", kMsgPrintingLibraryMissing};
TLazyLibrary CairoLibrary{"libcairo.so.2", kMsgPrintingLibraryMissing};

namespace {

// CUPS (the queues and the jobs) and cairo (the PDF page device), loaded
// when printing first asks for them: a program that never prints never
// loads them, and without them only printing is missing.
#define TORV_CUPS_FUNCTIONS(F)                                                                            \
  F(cupsAddOption) F(cupsCancelJob2) F(cupsCopyDestInfo) F(cupsCreateJob) F(cupsFindDestDefault)          \
  F(cupsFindDestSupported) F(cupsFinishDocument) F(cupsFreeDestInfo) F(cupsFreeDests) F(cupsFreeOptions)  \
  F(cupsGetDestMediaByIndex) F(cupsGetDestMediaCount) F(cupsGetDestMediaDefault) F(cupsGetDests2)         \
  F(cupsGetOption) F(cupsLastErrorString) F(cupsPrintFile2) F(cupsStartDocument) F(cupsWriteRequestData)  \
  F(ippContainsString) F(ippGetResolution)

// The list above is expanded twice, once for the slots and once for the code that fills them. A
// further CUPS function must be entered in the list before it can be called through CupsCalls.
struct TCupsFunctions {
  TORV_CUPS_FUNCTIONS(TORV_LAZY_SLOT)
  void Resolve(TLazyLibrary& lib) { TORV_CUPS_FUNCTIONS(TORV_LAZY_RESOLVE) }
};
#undef TORV_CUPS_FUNCTIONS

#define TORV_CAIRO_FUNCTIONS(F)                                                                           \
  F(cairo_clip) F(cairo_create) F(cairo_destroy) F(cairo_fill) F(cairo_font_extents) F(cairo_get_source)  \
  F(cairo_identity_matrix) F(cairo_image_surface_create) F(cairo_image_surface_get_data)                  \
  F(cairo_image_surface_get_stride) F(cairo_line_to) F(cairo_move_to) F(cairo_new_path)                   \
  F(cairo_pattern_set_filter) F(cairo_pdf_surface_create_for_stream) F(cairo_pdf_surface_set_metadata)    \
  F(cairo_rectangle) F(cairo_reset_clip) F(cairo_restore) F(cairo_save) F(cairo_scale)                    \
  F(cairo_select_font_face) F(cairo_set_dash) F(cairo_set_font_size) F(cairo_set_line_cap)                \
  F(cairo_set_line_join) F(cairo_set_line_width) F(cairo_set_source_rgb) F(cairo_set_source_surface)      \
  F(cairo_show_page) F(cairo_show_text) F(cairo_status) F(cairo_stroke) F(cairo_surface_destroy)          \
  F(cairo_surface_finish) F(cairo_surface_flush) F(cairo_surface_mark_dirty) F(cairo_surface_status)      \
  F(cairo_translate)

struct TCairoFunctions {
  TORV_CAIRO_FUNCTIONS(TORV_LAZY_SLOT)
  void Resolve(TLazyLibrary& lib) { TORV_CAIRO_FUNCTIONS(TORV_LAZY_RESOLVE) }
};
#undef TORV_CAIRO_FUNCTIONS

TCupsFunctions CupsCalls;
TCairoFunctions CairoCalls;

// CupsCalls may be used only after this has returned true. DescribeServerDestination and its
// helpers do not check again: they rely on ServerDestinations or ServerDestination having done so.
bool LoadCups() { return LoadLazyTable(CupsLibrary, CupsCalls) != nullptr; }
// StartPrintDocument is the one caller. The other cairo calls depend on a surface, a context, an
// open page or an open path, and none of these exists before that load has succeeded.
bool LoadCairo() { return LoadLazyTable(CairoLibrary, CairoCalls) != nullptr; }

// Largest paper side and resolution believed from the server: 10 m and
// 100000 dots per inch keep every pixel count inside an int.
constexpr double kMaxPrintPaperSideMm = 10000.0;
constexpr int kMaxPrinterDpi = 100000;
constexpr double kPrintMmPerInch = 25.4;
constexpr double kPrintPointsPerInch = 72.0;

// One open device. surface and cr exist from StartPrintDocument to EndPrintDocument, pageOpen
// holds between the start and end of a page, and ended marks a closed document whose bytes may be
// handed out. The drawing functions trust pageOpen to mean that cr is there.
struct TPrintDeviceState {
  TPrinterDestination dest;
  TPrinterPaper paper;  // as used: across when landscape
  int widthPx = 0, heightPx = 0, widthMm = 0, heightMm = 0;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  bool pageOpen = false;
  bool ended = false;
  // The PDF surface keeps the address of this string and appends to it as cairo writes, so the
  // state must stay in place while a surface exists. Holding it by unique_ptr in the device map
  // ensures that.
  std::string pdf;
  std::string title;
  TPen pen;
  // Start of the next PrintLineTo, in device pixels. PrintMoveTo and PrintLineTo change it;
  // polylines, rectangles and text leave it alone.
  TPoint current;
  // Lines drawn one after the other make one path, stroked when the pen,
  // the position or the kind of drawing changes and at the end of the page
  // (joined corners, the dash pattern running on, a small PDF).
  bool pathOpen = false;
  // Covers a device deleted in the middle of a document. Destroying the surface may still write
  // PDF bytes through AppendPdfBytes; that works because the members, pdf among them, outlive the
  // body of the destructor.
  ~TPrintDeviceState() {
    if (cr) CairoCalls.cairo_destroy(cr);
    if (surface) CairoCalls.cairo_surface_destroy(surface);
  }
};

// The module's state: the fake table while tests set one, the open devices.
struct TPrintingState {
  // Not owned: the table must live until another one or null is set. While it is set, neither
  // listing nor submitting reaches CUPS.
  const std::vector<TPrinterDestination>* fakeTable = nullptr;
  std::map<TPrintDevice, std::unique_ptr<TPrintDeviceState>> devices;
  // The next handle to give out. 0 is kept free because CreatePrintDevice returns it for failure.
  TPrintDevice nextDevice = 1;
};
// Defined after CairoLibrary and CairoCalls and so destroyed before them at exit: devices still
// open at that point call cairo from their destructors.
TPrintingState gPrinting;

// Null for a handle that is unknown or already deleted, which the public functions turn into 0,
// false, an empty text or no action. The pointer stays good until DeletePrintDevice, whatever
// other devices come and go.
TPrintDeviceState* PrintDeviceOf(TPrintDevice dev) {
  auto it = gPrinting.devices.find(dev);
  return it == gPrinting.devices.end() ? nullptr : it->second.get();
}

// A decimal number at text[pos] (digits with an optional fraction); false
// when there is none.
bool ReadPrintDecimalAt(const std::string& text, size_t& pos, double& value) {
  // On success pos stands behind the number, so the caller reads the separator or unit from there.
  // At most nine whole digits are taken; a tenth stays in the text, where the callers find it in
  // place of an 'x' or a unit and refuse the whole text.
  size_t start = pos;
  double v = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 9) v = v * 10 + (text[pos++] - '0');
  if (pos == start) return false;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    double scale = 0.1;
    size_t fracStart = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Fraction digits past the ninth are skipped but still consumed, so a long fraction does not
      // hide the unit behind it. A point without digits is accepted too: "12." reads as 12.
      if (pos - fracStart < 9) v += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
  }
  value = v;
  return true;
}

// Sides in hundredths of a millimetre, as in TPrinterPaper: 21000 is 210 mm.
struct TPrintNamedPaper {
  const char* name;
  int widthHmm, heightHmm;
};
// Names must be in lower case, since ReadPaperSizeFromName lowers its input before comparing.
constexpr TPrintNamedPaper kPrintNamedPapers[] = {
    {"a3", 29700, 42000}, {"a4", 21000, 29700}, {"a5", 14800, 21000},
    {"letter", 21590, 27940}, {"legal", 21590, 35560},
};

// Built afresh for each request and independent of the server, so it is there without CUPS or any
// queue. toFile makes SubmitPrintDocument refuse it: the caller fetches the bytes through
// PrintDeviceOutput instead.
TPrinterDestination PdfFileDestination() {
  TPrinterDestination d;
  d.name = kPdfFileDestination;
  d.papers = {{"iso_a4_210x297mm", 21000, 29700}, {"iso_a3_297x420mm", 29700, 42000},
              {"iso_a5_148x210mm", 14800, 21000}, {"na_letter_8.5x11in", 21590, 27940}};
  d.toFile = true;
  return d;
}

// --- the print server ----------------------------------------------------------
bool PrintFormatTakesPages(ipp_attribute_t* formats) {
  // Formats the server's filters turn into printed pages; a queue that takes
  // only raw bytes (application/octet-stream, vnd.cups-raw) prints no page.
  static const char* const kPageFormats[] = {"application/pdf", "application/postscript", "image/pwg-raster",
                                             "image/urf", "application/vnd.cups-raster"};
  for (const char* f : kPageFormats)
    if (CupsCalls.ippContainsString(formats, f)) return true;
  return false;
}

// Takes the server's size if it is within 10 m a side, else reads it from the name. If that fails
// too, both sides are 0 and the paper is still listed; a device made with it has no pixels and
// StartPrintDocument refuses it. A name already listed is not added again, which lets the default
// paper be passed in after the full list.
void AddServerPaper(TPrinterDestination& d, const cups_size_t& size) {
  TPrinterPaper p;
  p.name = size.media;
  p.widthHmm = size.width;
  p.heightHmm = size.length;
  if (p.widthHmm <= 0 || p.heightHmm <= 0 || p.widthHmm > kMaxPrintPaperSideMm * 100 || p.heightHmm > kMaxPrintPaperSideMm * 100)
    ReadPaperSizeFromName(p.name, p.widthHmm, p.heightHmm);
  for (const TPrinterPaper& q : d.papers)
    if (q.name == p.name) return;
  d.papers.push_back(p);
}

// Fills d from two sources in order: what the server reports through the destination info, then
// the options stored with the queue. The options come second so that a stored paper or resolution
// overrides the reported one. Without the info, the options and the fallback paper still give a
// usable entry.
void DescribeServerDestination(cups_dest_t* dest, TPrinterDestination& d) {
  d.name = dest->name;
  d.isDefault = dest->is_default != 0;
  cups_dinfo_t* info = CupsCalls.cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  std::string defaultMedia;
  if (info) {
    int count = CupsCalls.cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    // The cap keeps a server reporting a huge count from holding up the listing. The default paper
    // is added after the loop, so it is present even if it lies beyond the cap.
    for (int i = 0; i < count && i < 1000; ++i) {
      cups_size_t size{};
      if (CupsCalls.cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
        AddServerPaper(d, size);
    }
    cups_size_t def{};
    if (CupsCalls.cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &def)) {
      AddServerPaper(d, def);
      defaultMedia = def.media;
    }
    if (ipp_attribute_t* res = CupsCalls.cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
      ipp_res_t units = IPP_RES_PER_INCH;
      int yres = 0;
      int xres = CupsCalls.ippGetResolution(res, 0, &yres, &units);
      // The rest of the module counts in dots per inch. 118 dots per centimetre become 118 * 2.54
      // = 299.72, rounded to 300.
      if (units == IPP_RES_PER_CM) {
        xres = int(std::lround(xres * 2.54));
        yres = int(std::lround(yres * 2.54));
      }
      // Both directions are taken together or not at all. A value out of range leaves the
      // resolution that d already had.
      if (xres > 0 && yres > 0 && xres <= kMaxPrinterDpi && yres <= kMaxPrinterDpi) {
        d.dpiX = xres;
        d.dpiY = yres;
      }
    }
    if (ipp_attribute_t* formats = CupsCalls.cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "document-format"))
      d.raster = PrintFormatTakesPages(formats);
    CupsCalls.cupsFreeDestInfo(info);
  }
  const char* model = CupsCalls.cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
  // A raw queue passes data on unfiltered, so this overrides whatever the format list has said.
  if (model && std::strcmp(model, "Local Raw Printer") == 0) d.raster = false;
  if (const char* uri = CupsCalls.cupsGetOption("device-uri", dest->num_options, dest->options)) d.deviceUri = uri;
  if (const char* media = CupsCalls.cupsGetOption("media", dest->num_options, dest->options)) defaultMedia = media;
  // A text that ReadResolutionText cannot read leaves both values untouched, so the result needs
  // no check.
  if (const char* res = CupsCalls.cupsGetOption("printer-resolution", dest->num_options, dest->options))
    ReadResolutionText(res, d.dpiX, d.dpiY);
  // Keeps the list from being empty, so that index 0 below names a real paper.
  if (d.papers.empty()) d.papers.push_back({"iso_a4_210x297mm", kDefaultPaperWidthHmm, kDefaultPaperHeightHmm});
  d.defaultPaper = 0;
  // Papers are matched by exact name. If the default is not in the list, or none was given, the
  // first paper stays the default.
  for (size_t i = 0; i < d.papers.size(); ++i)
    if (d.papers[i].name == defaultMedia) d.defaultPaper = int(i);
}

// Describes all queues, which can mean a wait for each of them; code that needs a single one goes
// through ServerDestination. An empty result stands both for no queues and for a CUPS library that
// did not load.
std::vector<TPrinterDestination> ServerDestinations() {
  if (gPrinting.fakeTable) return *gPrinting.fakeTable;
  std::vector<TPrinterDestination> out;
  if (!LoadCups()) return out;  // no server to ask: the PDF file only
  cups_dest_t* dests = nullptr;
  int n = CupsCalls.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < n; ++i) {
    if (dests[i].instance) continue;  // instances share their queue's paper
    TPrinterDestination d;
    DescribeServerDestination(&dests[i], d);
    out.push_back(d);
  }
  CupsCalls.cupsFreeDests(n, dests);
  return out;
}

// One of the server's queues, the one named or (name null) the default,
// described without asking the server about the others (a network printer
// can take seconds to answer); anyQueue tells whether the server has one.
bool ServerDestination(const std::string* name, TPrinterDestination& out, bool& anyQueue) {
  // Set before the name or default test, so it becomes true even when no queue matches.
  // GetDefaultPrinterDestination needs that to tell a server without a default from one without
  // queues.
  anyQueue = false;
  if (gPrinting.fakeTable) {
    for (const TPrinterDestination& d : *gPrinting.fakeTable) {
      anyQueue = true;
      if (name ? d.name == *name : d.isDefault) {
        out = d;
        return true;
      }
    }
    return false;
  }
  if (!LoadCups()) return false;
  cups_dest_t* dests = nullptr;
  const int n = CupsCalls.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  bool found = false;
  for (int i = 0; i < n && !found; ++i) {
    // Skipped before anyQueue is set: an instance is a saved set of options for a queue, not a
    // queue of its own.
    if (dests[i].instance) continue;
    anyQueue = true;
    if (name ? *name == dests[i].name : dests[i].is_default != 0) {
      DescribeServerDestination(&dests[i], out);
      found = true;
    }
  }
  CupsCalls.cupsFreeDests(n, dests);
  return found;
}

// Strokes whatever path cr holds with the current pen and leaves the path empty. All pen settings
// are made anew here, so text and fills may change the source colour freely in between. Widths
// below 1 count as one device pixel.
void StrokePrintPath(TPrintDeviceState& s) {
  const TColorRef c = s.pen.color;
  CairoCalls.cairo_set_source_rgb(s.cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0);
  CairoCalls.cairo_set_line_width(s.cr, s.pen.width > 1 ? s.pen.width : 1);
  CairoCalls.cairo_set_line_cap(s.cr, s.pen.width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  CairoCalls.cairo_set_line_join(s.cr, CAIRO_LINE_JOIN_ROUND);
  const double w = s.pen.width > 1 ? s.pen.width : 1;
  // Lengths of dash and gap in turn, for a pen one pixel wide. They grow with the pen: a dashed
  // pen of width 3 draws 54 and skips 18.
  static const double kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6}, kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  const double* pattern = nullptr;
  int count = 0;
  switch (s.pen.style) {
    case kPenDash: pattern = kDash, count = 2; break;
    case kPenDot: pattern = kDot, count = 2; break;
    case kPenDashDot: pattern = kDashDot, count = 4; break;
    case kPenDashDotDot: pattern = kDashDotDot, count = 6; break;
    default: break;
  }
  double scaled[6];
  for (int i = 0; i < count; ++i) scaled[i] = pattern[i] * w;
  // A count of 0 turns dashing off, which clears the pattern of an earlier pen for solid lines.
  CairoCalls.cairo_set_dash(s.cr, scaled, count, 0);
  // An invisible pen must still drop the path, or its lines would become part of the next shape
  // drawn.
  if (s.pen.style == kPenNull)
    CairoCalls.cairo_new_path(s.cr);
  else
    CairoCalls.cairo_stroke(s.cr);
}

// Strokes the lines drawn since the last move.
void FlushPrintPath(TPrintDeviceState& s) {
  if (!s.pathOpen) return;
  s.pathOpen = false;
  StrokePrintPath(s);
}

// The drawing state of a started page, or nullptr; lines still open are
// stroked unless the caller goes on with them.
TPrintDeviceState* PrintPageOf(TPrintDevice dev, bool keepPath = false) {
  // The gate for all drawing on a page. Cairo has one current path, so a shape begun while lines
  // are still open would take them in; flushing here prevents that. PrintLineTo alone passes
  // keepPath, to extend the path.
  TPrintDeviceState* s = PrintDeviceOf(dev);
  if (!s || !s->pageOpen) return nullptr;
  if (!keepPath) FlushPrintPath(*s);
  return s;
}

// Called by cairo, possibly many times per document, with the next piece of the PDF; closure is
// the pdf string of the device.
cairo_status_t AppendPdfBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// --- the server's texts ------------------------------------------------------------
bool ReadPaperSizeFromName(const std::string& name, int& widthHmm, int& heightHmm) {
  // Cleared first, so each failure below returns with both sides 0, which AddServerPaper relies
  // on. Example: "na_letter_8.5x11in" gives the part "8.5x11in", then 8.5 and 11 with unit "in",
  // 215.9 by 279.4 mm, and so 21590 by 27940.
  widthHmm = heightHmm = 0;
  const std::string lower = LowerAscii(name);
  for (const TPrintNamedPaper& p : kPrintNamedPapers)
    if (lower == p.name) {
      widthHmm = p.widthHmm;
      heightHmm = p.heightHmm;
      return true;
    }
  // Self-describing: the last part after '_' is WIDTHxHEIGHT and a unit.
  const size_t bar = lower.rfind('_');
  const std::string dims = bar == std::string::npos ? lower : lower.substr(bar + 1);
  size_t pos = 0;
  double w = 0, h = 0;
  if (!ReadPrintDecimalAt(dims, pos, w) || pos >= dims.size() || dims[pos] != 'x') return false;
  ++pos;
  if (!ReadPrintDecimalAt(dims, pos, h)) return false;
  // Everything behind the second number must be the unit, so trailing text makes the name
  // unreadable.
  const std::string unit = dims.substr(pos);
  double mmPerUnit = 0;
  if (unit == "mm") mmPerUnit = 1;
  else if (unit == "in") mmPerUnit = kPrintMmPerInch;
  else return false;
  w *= mmPerUnit;
  h *= mmPerUnit;
  // Written as a negated whole so that a value failing any comparison is refused. The upper bound
  // also keeps the conversion to hundredths inside an int.
  if (!(w > 0 && h > 0 && w <= kMaxPrintPaperSideMm && h <= kMaxPrintPaperSideMm)) return false;
  // A side under 0.005 mm rounds to nothing: no size, both sides stay 0.
  const int wHmm = int(std::lround(w * 100)), hHmm = int(std::lround(h * 100));
  if (wHmm <= 0 || hHmm <= 0) return false;
  widthHmm = wHmm;
  heightHmm = hHmm;
  return true;
}

// Reads "600dpi" as 600 by 600 and "600x1200dpi" as 600 by 1200; "dpcm" is converted, so "118dpcm"
// gives 300. dpiX and dpiY are written only on success, and callers count on keeping their old
// values otherwise.
bool ReadResolutionText(const std::string& text, int& dpiX, int& dpiY) {
  const std::string lower = LowerAscii(text);
  size_t pos = 0;
  double x = 0, y = 0;
  if (!ReadPrintDecimalAt(lower, pos, x)) return false;
  y = x;
  if (pos < lower.size() && lower[pos] == 'x') {
    ++pos;
    if (!ReadPrintDecimalAt(lower, pos, y)) return false;
  }
  const std::string unit = lower.substr(pos);
  if (unit == "dpcm") {
    x *= 2.54;
    y *= 2.54;
  } else if (unit != "dpi") {
    return false;
  }
  const long ix = std::lround(x), iy = std::lround(y);
  if (ix <= 0 || iy <= 0 || ix > kMaxPrinterDpi || iy > kMaxPrinterDpi) return false;
  dpiX = int(ix);
  dpiY = int(iy);
  return true;
}

// --- destinations --------------------------------------------------------------------
void SetFakePrinterDestinations(const std::vector<TPrinterDestination>* table) { gPrinting.fakeTable = table; }

std::vector<TPrinterDestination> ListPrinterDestinations() {
  // The PDF file comes last, behind the server's queues or the fake ones, and is there even when
  // the server has none.
  std::vector<TPrinterDestination> out = ServerDestinations();
  out.push_back(PdfFileDestination());
  return out;
}

// Three outcomes: the server's default queue; false when there are queues but none is the default,
// so that the choice is left to the caller; and the PDF file when there is no queue at all, which
// includes a missing CUPS library.
bool GetDefaultPrinterDestination(TPrinterDestination& out) {
  bool anyQueue = false;
  if (ServerDestination(nullptr, out, anyQueue)) return true;
  if (anyQueue) return false;
  out = PdfFileDestination();
  return true;
}

bool FindPrinterDestination(const std::string& name, TPrinterDestination& out) {
  // Answered before the server is asked, so the PDF file works without CUPS and hides a queue of
  // the same name.
  if (name == kPdfFileDestination) {
    out = PdfFileDestination();
    return true;
  }
  bool anyQueue = false;
  return ServerDestination(&name, out, anyQueue);
}

// --- the page device -------------------------------------------------------------------
TPrintDevice CreatePrintDevice(const std::string& destination, const TPrinterPaper& paper, bool landscape) {
  TPrinterDestination d;
  if (!FindPrinterDestination(destination, d) || d.failOpen) return 0;
  auto s = std::make_unique<TPrintDeviceState>();
  s->dest = d;
  s->paper = paper;
  // Only the sides are exchanged; the paper keeps its name, which SubmitPrintDocument later sends
  // as the medium.
  if (landscape) std::swap(s->paper.widthHmm, s->paper.heightHmm);
  const double wMm = s->paper.widthHmm / 100.0, hMm = s->paper.heightHmm / 100.0;
  if (wMm > 0 && hMm > 0 && wMm <= kMaxPrintPaperSideMm && hMm <= kMaxPrintPaperSideMm && d.dpiX > 0 && d.dpiY > 0 &&
      d.dpiX <= kMaxPrinterDpi && d.dpiY <= kMaxPrinterDpi) {
    // A4 at 600 dpi: 210 / 25.4 * 600 = 4960.6, so 4961 pixels across, and 297 / 25.4 * 600 =
    // 7015.7, so 7016 down. At both limits a side has about 39.4 million pixels, well inside an
    // int.
    s->widthPx = int(std::lround(wMm / kPrintMmPerInch * d.dpiX));
    s->heightPx = int(std::lround(hMm / kPrintMmPerInch * d.dpiY));
    s->widthMm = int(std::lround(wMm));
    s->heightMm = int(std::lround(hMm));
  }
  const TPrintDevice dev = gPrinting.nextDevice++;
  if (gPrinting.nextDevice == 0) gPrinting.nextDevice = 1;
  assert(gPrinting.devices.count(dev) == 0);  // handles are not reused while open
  gPrinting.devices[dev] = std::move(s);
  return dev;
}

int GetPrintDeviceCap(TPrintDevice dev, TPrintCap cap) {
  const TPrintDeviceState* s = PrintDeviceOf(dev);
  if (!s) return 0;
  switch (cap) {
    case kCapHorzRes: return s->widthPx;
    case kCapVertRes: return s->heightPx;
    case kCapLogPixelsX: return s->dest.dpiX;
    case kCapLogPixelsY: return s->dest.dpiY;
    case kCapHorzSize: return s->widthMm;
    case kCapVertSize: return s->heightMm;
    case kCapRaster: return s->dest.raster ? 1 : 0;
  }
  return 0;
}

// Opens the PDF surface and its drawing context; a page must be started before anything can be
// drawn. An existing surface means a document is already under way, and a second start is refused.
int StartPrintDocument(TPrintDevice dev, const std::string& title) {
  TPrintDeviceState* s = PrintDeviceOf(dev);
  if (!s || s->surface || s->dest.refuseStart || s->widthPx <= 0 || s->heightPx <= 0) return 0;
  if (!LoadCairo()) return 0;
  // Cairo measures PDF pages in points, independent of the printer's resolution: 210 mm become 210
  // / 25.4 * 72 = 595.3 points.
  const double wPt = s->paper.widthHmm / 100.0 / kPrintMmPerInch * kPrintPointsPerInch;
  const double hPt = s->paper.heightHmm / 100.0 / kPrintMmPerInch * kPrintPointsPerInch;
  s->surface = CairoCalls.cairo_pdf_surface_create_for_stream(AppendPdfBytes, &s->pdf, wPt, hPt);
  if (CairoCalls.cairo_surface_status(s->surface) != CAIRO_STATUS_SUCCESS) {
    CairoCalls.cairo_surface_destroy(s->surface);
    s->surface = nullptr;
    return 0;
  }
  // Kept beside the PDF metadata because SubmitPrintDocument uses it as the name of the job.
  s->title = title;
  if (!title.empty()) CairoCalls.cairo_pdf_surface_set_metadata(s->surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  CairoCalls.cairo_pdf_surface_set_metadata(s->surface, CAIRO_PDF_METADATA_CREATOR, "TORV");
  s->cr = CairoCalls.cairo_create(s->surface);
  return CairoCalls.cairo_status(s->cr) == CAIRO_STATUS_SUCCESS ? 1 : 0;
}

int StartPrintPage(TPrintDevice dev) {
  TPrintDeviceState* s = PrintDeviceOf(dev);
  if (!s || !s->cr || s->pageOpen || s->ended) return 0;
  // The context serves all pages of the document, so scale and clip of the page before must go
  // first; otherwise the scale below would multiply with the old one and the old clip would still
  // cut.
  CairoCalls.cairo_identity_matrix(s->cr);
  CairoCalls.cairo_reset_clip(s->cr);
  // Device pixels: the page's points scaled by the resolution.
  CairoCalls.cairo_scale(s->cr, kPrintPointsPerInch / s->dest.dpiX, kPrintPointsPerInch / s->dest.dpiY);
  s->pageOpen = true;
  // A pen or position set before the page starts is lost here, so callers set them after
  // StartPrintPage.
  s->pen = TPen{};
  s->current = TPoint{};
  return 1;
}

// Narrows the clip for the rest of the page; it widens again only when the next page starts. A
// rectangle turned inside out counts as empty and hides all later drawing. Open lines are stroked
// first, as cairo_clip would otherwise take them into the clip area.
int IntersectPrintClip(TPrintDevice dev, const TRect& r) {
  TPrintDeviceState* s = PrintPageOf(dev);
  if (!s) return 0;
  CairoCalls.cairo_rectangle(s->cr, r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
  CairoCalls.cairo_clip(s->cr);
  return 1;
}

int EndPrintPage(TPrintDevice dev) {
  TPrintDeviceState* s = PrintPageOf(dev);  // strokes what is still open
  if (!s) return 0;
  CairoCalls.cairo_show_page(s->cr);
  s->pageOpen = false;
  return CairoCalls.cairo_status(s->cr) == CAIRO_STATUS_SUCCESS ? 1 : 0;
}

// The context goes first, then the surface is finished, which makes cairo write the remaining PDF
// bytes. The status is read after that, so it covers those last writes. On an error the partial
// PDF is thrown away, and nothing can be submitted.
int EndPrintDocument(TPrintDevice dev) {
  TPrintDeviceState* s = PrintDeviceOf(dev);
  if (!s || !s->cr || s->pageOpen || s->ended) return 0;
  CairoCalls.cairo_destroy(s->cr);
  s->cr = nullptr;
  CairoCalls.cairo_surface_finish(s->surface);
  const bool ok = CairoCalls.cairo_surface_status(s->surface) == CAIRO_STATUS_SUCCESS;
  CairoCalls.cairo_surface_destroy(s->surface);
  s->surface = nullptr;
  s->ended = true;
  if (!ok) s->pdf.clear();
  return ok && !s->pdf.empty() ? 1 : 0;
}

// Works in any state: erasing the entry runs the destructor, which releases an unfinished
// document. References from PrintDeviceOutput end with it.
int DeletePrintDevice(TPrintDevice dev) { return gPrinting.devices.erase(dev) ? 1 : 0; }

int OpenPrintDeviceCount() { return int(gPrinting.devices.size()); }

// Empty until EndPrintDocument has run, so a half-written PDF is not handed out. The reference
// points into the device and lasts as long as it does.
const std::string& PrintDeviceOutput(TPrintDevice dev) {
  static const std::string kNone;
  const TPrintDeviceState* s = PrintDeviceOf(dev);
  return s && s->ended ? s->pdf : kNone;
}

bool PrintDeviceToFile(TPrintDevice dev) {
  const TPrintDeviceState* s = PrintDeviceOf(dev);
  return s && s->dest.toFile;
}

// --- the job -------------------------------------------------------------------------------
int SubmitPrintDocument(TPrintDevice dev) {
  LastPrintFailure.clear();
  const TPrintDeviceState* s = PrintDeviceOf(dev);
  if (!s || !s->ended || s->pdf.empty() || s->dest.toFile) return 0;
  if (gPrinting.fakeTable) {
    if (s->dest.refuseJob) {
      LastPrintFailure = "refused";
      return 0;
    }
    gFakePrintJobs.push_back({s->dest.name, s->title, s->pdf});
    return int(gFakePrintJobs.size());
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/torv-job-XXXXXX.pdf";
  // mkstemps replaces the X characters in place, so it needs a writable, terminated buffer. The 4
  // is the length of ".pdf", which has to stay behind them.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) {
    LastPrintFailure = std::strerror(errno);
    return 0;
  }
  size_t done = 0;
  // One write may take fewer bytes than offered, so it is repeated from where it stopped. The file
  // goes to the queue only if done reaches the full size.
  while (done < s->pdf.size()) {
    const ssize_t n = write(fd, s->pdf.data() + done, s->pdf.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
  int job = 0;
  if (!LoadCups()) {
    LastPrintFailure = CupsLibrary.reason;
  } else if (done == s->pdf.size()) {
    cups_option_t* options = nullptr;
    int nOptions = 0;
    if (!s->paper.name.empty()) nOptions = CupsCalls.cupsAddOption("media", s->paper.name.c_str(), nOptions, &options);
    job = CupsCalls.cupsPrintFile2(CUPS_HTTP_DEFAULT, s->dest.name.c_str(), name.data(),
                         s->title.empty() ? "TORV" : s->title.c_str(), nOptions, options);
    CupsCalls.cupsFreeOptions(nOptions, options);
    if (job <= 0) LastPrintFailure = CupsCalls.cupsLastErrorString() ? CupsCalls.cupsLastErrorString() : "";
  } else {
    LastPrintFailure = std::strerror(errno);
  }
  // Reached on success and failure alike. The file may go now because cupsPrintFile2 has sent its
  // contents by the time it returns.
  unlink(name.data());
  return job > 0 ? job : 0;
}

// Sends bytes to the queue as they are, without a device or PDF. The PDF file is refused by name
// because there is no queue behind it.
int SubmitRawPrintJob(const std::string& destination, const std::string& title, const std::string& bytes) {
  LastPrintFailure.clear();
  TPrinterDestination d;
  if (destination == kPdfFileDestination || !FindPrinterDestination(destination, d)) {
    LastPrintFailure = "no such queue";
    return 0;
  }
  if (gPrinting.fakeTable) {
    if (d.failOpen || d.refuseJob) {
      LastPrintFailure = "refused";
      return 0;
    }
    // The fourth value, true, sets these apart from the documents recorded by SubmitPrintDocument.
    gFakePrintJobs.push_back({d.name, title, bytes, true});
    return int(gFakePrintJobs.size());
  }
  if (!LoadCups()) {
    LastPrintFailure = CupsLibrary.reason;
    return 0;
  }
  const char* jobTitle = title.empty() ? "TORV" : title.c_str();
  const int job = CupsCalls.cupsCreateJob(CUPS_HTTP_DEFAULT, d.name.c_str(), jobTitle, 0, nullptr);
  if (job <= 0) {
    LastPrintFailure = CupsCalls.cupsLastErrorString() ? CupsCalls.cupsLastErrorString() : "";
    return 0;
  }
  bool ok = CupsCalls.cupsStartDocument(CUPS_HTTP_DEFAULT, d.name.c_str(), job, jobTitle, CUPS_FORMAT_RAW, 1) ==
            HTTP_STATUS_CONTINUE;
  if (ok && !bytes.empty())
    ok = CupsCalls.cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  // Called even after a failed start or write, and its result counts: the job is accepted only if
  // the server confirms the finished document.
  const bool finished = CupsCalls.cupsFinishDocument(CUPS_HTTP_DEFAULT, d.name.c_str()) == IPP_STATUS_OK;
  if (!ok || !finished) {
    // The text is fetched before the cancel, whose own outcome would replace it. Cancelling keeps
    // a job without its complete data from staying in the queue.
    LastPrintFailure = CupsCalls.cupsLastErrorString() ? CupsCalls.cupsLastErrorString() : "";
    CupsCalls.cupsCancelJob2(CUPS_HTTP_DEFAULT, d.name.c_str(), job, 0);
    return 0;
  }
  return job;
}

// --- drawing ----------------------------------------------------------------------------
void PrintSetPen(TPrintDevice dev, const TPen& pen) {
  TPrintDeviceState* s = PrintDeviceOf(dev);
  if (!s) return;
  // The open lines belong to the old pen, so they are stroked before it is replaced.
  FlushPrintPath(*s);
  s->pen = pen;
}

void PrintMoveTo(TPrintDevice dev, int x, int y) {
  TPrintDeviceState* s = PrintDeviceOf(dev);
  if (!s) return;
  FlushPrintPath(*s);
  s->current = {x, y};
}

// The first line after a flush sets the start of the path; later ones just add to it, which gives
// joined corners. Nothing reaches the page until the path is flushed.
void PrintLineTo(TPrintDevice dev, int x, int y) {
  TPrintDeviceState* s = PrintPageOf(dev, true);
  if (!s) return;
  // Pixel (x, y) covers [x, x + 1): a one-pixel line runs through the centres.
  if (!s->pathOpen) CairoCalls.cairo_move_to(s->cr, s->current.x + 0.5, s->current.y + 0.5);
  CairoCalls.cairo_line_to(s->cr, x + 0.5, y + 0.5);
  s->pathOpen = true;
  s->current = {x, y};
}

// Strokes its own path at once and does not move the current position. Fewer than two points draw
// nothing.
void PrintPolyline(TPrintDevice dev, const TPoint* pts, int n) {
  TPrintDeviceState* s = PrintPageOf(dev);
  if (!s || n < 2) return;
  CairoCalls.cairo_move_to(s->cr, pts[0].x + 0.5, pts[0].y + 0.5);
  for (int i = 1; i < n; ++i) CairoCalls.cairo_line_to(s->cr, pts[i].x + 0.5, pts[i].y + 0.5);
  StrokePrintPath(*s);
}

void PrintRectangle(TPrintDevice dev, int left, int top, int right, int bottom) {
  TPrintDeviceState* s = PrintPageOf(dev);
  if (!s) return;
  // right and bottom are exclusive. With left 10 and right 20 the outline runs from 10.5 to 19.5,
  // so a one-pixel pen covers columns 10 to 19.
  CairoCalls.cairo_rectangle(s->cr, left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
  StrokePrintPath(*s);
}

// Fills whole pixels with right and bottom exclusive, hence no half-pixel shift as for lines. The
// colour is given directly; the pen is neither used nor changed.
void PrintFillRect(TPrintDevice dev, const TRect& r, TColorRef c) {
  TPrintDeviceState* s = PrintPageOf(dev);
  if (!s || r.right <= r.left || r.bottom <= r.top) return;
  CairoCalls.cairo_set_source_rgb(s->cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0);
  CairoCalls.cairo_rectangle(s->cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  CairoCalls.cairo_fill(s->cr);
}

void PrintTextOut(TPrintDevice dev, int x, int y, const std::string& winText, const TFontSpec& font) {
  TPrintDeviceState* s = PrintPageOf(dev);
  if (!s || winText.empty()) return;
  const char* face = "Liberation Sans";
  // A fixed-pitch font gets the monospaced face whatever its name, so this test comes before the
  // one for Tahoma.
  if (font.face == "Courier New" || font.fixedPitch) face = "Liberation Mono";
  else if (font.face == "Tahoma") face = "DejaVu Sans";
  CairoCalls.cairo_select_font_face(s->cr, face, CAIRO_FONT_SLANT_NORMAL,
                         font.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  CairoCalls.cairo_set_font_size(s->cr, font.height > 0 ? font.height : 16);
  cairo_font_extents_t fe;
  CairoCalls.cairo_font_extents(s->cr, &fe);
  const TColorRef c = s->pen.color;
  CairoCalls.cairo_set_source_rgb(s->cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0);
  // y is the top of the text while cairo places the baseline, so the ascent is added: y 100 with
  // an ascent of 15 puts the baseline at 115.
  CairoCalls.cairo_move_to(s->cr, x, y + fe.ascent);
  const std::string utf8 = wnd::Utf8FromWin(winText);
  CairoCalls.cairo_show_text(s->cr, utf8.c_str());
  // cairo_show_text leaves a current point behind the text; dropping it lets the next shape start
  // from an empty path.
  CairoCalls.cairo_new_path(s->cr);
}

// Draws srcWidth by srcHeight pixels, rows from the top without padding, stretched to width by
// height. Destinations whose raster flag is off get nothing. The fourth byte of a pixel is
// ignored, so the picture is opaque.
void PrintDrawPixels32(TPrintDevice dev, int x, int y, int width, int height, int srcWidth, int srcHeight,
                       const uint8_t* bgra) {
  TPrintDeviceState* s = PrintPageOf(dev);
  if (!s || !s->dest.raster || !bgra || srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0) return;
  if (srcWidth > 65535 || srcHeight > 65535) return;
  cairo_surface_t* img = CairoCalls.cairo_image_surface_create(CAIRO_FORMAT_RGB24, srcWidth, srcHeight);
  if (CairoCalls.cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    CairoCalls.cairo_surface_destroy(img);
    return;
  }
  CairoCalls.cairo_surface_flush(img);
  unsigned char* data = CairoCalls.cairo_image_surface_get_data(img);
  const int stride = CairoCalls.cairo_image_surface_get_stride(img);
  // Rows are placed by cairo's stride, which may exceed srcWidth * 4. Each pixel is one word with
  // blue lowest: the bytes 10 20 30 (hex) become 0x302010.
  for (int row = 0; row < srcHeight; ++row) {
    uint32_t* out = reinterpret_cast<uint32_t*>(data + size_t(row) * size_t(stride));
    const uint8_t* in = bgra + size_t(row) * size_t(srcWidth) * 4;
    for (int col = 0; col < srcWidth; ++col)
      out[col] = uint32_t(in[col * 4]) | uint32_t(in[col * 4 + 1]) << 8 | uint32_t(in[col * 4 + 2]) << 16;
  }
  // Cairo must be told that the memory was changed behind its back, before the image is used as a
  // source.
  CairoCalls.cairo_surface_mark_dirty(img);
  CairoCalls.cairo_save(s->cr);
  // Order matters: the source is fixed to the scale in force when it is set, and the filter
  // applies to the source then current. A 100-pixel row drawn 400 wide gets a factor of 4, and the
  // nearest filter keeps its pixels as sharp blocks.
  CairoCalls.cairo_translate(s->cr, x, y);
  CairoCalls.cairo_scale(s->cr, double(width) / srcWidth, double(height) / srcHeight);
  CairoCalls.cairo_set_source_surface(s->cr, img, 0, 0);
  CairoCalls.cairo_pattern_set_filter(CairoCalls.cairo_get_source(s->cr), CAIRO_FILTER_NEAREST);
  CairoCalls.cairo_rectangle(s->cr, 0, 0, srcWidth, srcHeight);
  CairoCalls.cairo_fill(s->cr);
  CairoCalls.cairo_restore(s->cr);
  CairoCalls.cairo_surface_destroy(img);
}

}  // namespace plat
