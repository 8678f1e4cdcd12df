// Printers: the destinations the system knows, their paper and resolution,
// a page device to draw into, and the hand-over of the finished job.
//
// Destinations come from the print server (CUPS) or, in tests, from a table
// of fake destinations (SetFakePrinterDestinations). The file destination
// "PDF-Datei" is always offered last: its pages are kept as a PDF file that
// the caller stores. A destination that names no paper is taken as A4, one
// that names no resolution as 300 dots per inch.
//
// The page device is a PDF surface (cairo) of the chosen paper; drawing is in
// device pixels of the destination's resolution (origin top left), so pixels,
// dots per inch and millimetres come from one source. The calls follow the
// steps of a printed page: open the device, read its metrics, start the
// document, start the page, draw, end the page, end the document (the PDF is
// then whole), deliver it (a print job or the caller's file), delete the
// device. Results follow the system printing calls they stand for: above 0
// success, 0 or below failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/lazy_library.h"

namespace plat {

// A paper the destination offers; sizes in hundredths of a millimetre.
struct TPrinterPaper {
  std::string name;  // as the destination names it ("iso_a4_210x297mm", "A4")
  int widthHmm = 0;
  int heightHmm = 0;
};

struct TPrinterDestination {
  std::string name;  // UTF-8, as the print server names the queue
  std::string deviceUri;  // where the queue sends its jobs ("cups-pdf:/", "usb://..."), as the server says
  bool isDefault = false;
  std::vector<TPrinterPaper> papers;
  int defaultPaper = 0;  // index into papers
  int dpiX = 300;
  int dpiY = 300;
  bool raster = true;   // takes raster pages (a raw queue does not)
  bool toFile = false;  // the file destination: the PDF goes to the caller
  // Fake destinations only: the device cannot be opened, the document start
  // is refused, the job is refused.
  bool failOpen = false;
  bool refuseStart = false;
  bool refuseJob = false;
};

// The name of the file destination.
constexpr const char* kPdfFileDestination = "PDF-Datei";
// The paper and resolution taken when a destination names none.
constexpr int kDefaultPaperWidthHmm = 21000;
constexpr int kDefaultPaperHeightHmm = 29700;
constexpr int kDefaultPrinterDpi = 300;

// The print server's destinations (or the fake table), then the file
// destination. A server that cannot be reached has no destinations.
std::vector<TPrinterDestination> ListPrinterDestinations();
// The default destination: the server's default; with no server queue at
// all the file destination; false when the server has queues but none is
// the default (the user has to choose one).
bool GetDefaultPrinterDestination(TPrinterDestination& out);
// The destination of that name as the server describes it now; false when
// it is gone.
bool FindPrinterDestination(const std::string& name, TPrinterDestination& out);

// Tests: the table replaces the print server's destinations while it is set
// (nullptr: the server again). The table must live while it is set.
void SetFakePrinterDestinations(const std::vector<TPrinterDestination>* table);
// Tests: the jobs handed to fake destinations (name, title, PDF bytes).
struct TFakePrintJob {
  std::string destination;
  std::string title;
  std::string pdf;   // the job's bytes: a PDF page, or a raw job's bytes unchanged
  bool raw = false;  // handed over by SubmitRawPrintJob
};
extern std::vector<TFakePrintJob> gFakePrintJobs;

// --- readers of the server's texts -----------------------------------------
// The size of a self-describing paper name ("iso_a4_210x297mm",
// "na_letter_8.5x11in", "custom_123.4x56mm") or of a few common short names
// ("A4", "Letter"); false (sizes 0) when the name tells no size.
bool ReadPaperSizeFromName(const std::string& name, int& widthHmm, int& heightHmm);
// A resolution text ("300dpi", "600x300dpi", "118dpcm"); false (and nothing
// changed) when it is not one.
bool ReadResolutionText(const std::string& text, int& dpiX, int& dpiY);

// --- the page device ----------------------------------------------------------
using TPrintDevice = uint32_t;  // 0: none

// Device capabilities, named as the system calls them.
enum TPrintCap : int {
  kCapHorzRes = 0,   // page width in pixels
  kCapVertRes,       // page height in pixels
  kCapLogPixelsX,    // pixels per inch across
  kCapLogPixelsY,    // pixels per inch down
  kCapHorzSize,      // page width in millimetres
  kCapVertSize,      // page height in millimetres
  kCapRaster,        // 1 when the device copies bitmaps
};

// A device for the destination's paper, across (landscape) or upright; 0
// when the destination is gone or cannot be opened.
TPrintDevice CreatePrintDevice(const std::string& destination, const TPrinterPaper& paper, bool landscape);
int GetPrintDeviceCap(TPrintDevice dev, TPrintCap cap);
int StartPrintDocument(TPrintDevice dev, const std::string& title);
int StartPrintPage(TPrintDevice dev);
// Narrows drawing to a rectangle of device pixels (right, bottom excluded).
int IntersectPrintClip(TPrintDevice dev, const TRect& rect);
int EndPrintPage(TPrintDevice dev);
// Ends the document: the PDF is whole (PrintDeviceOutput).
int EndPrintDocument(TPrintDevice dev);
// Frees the device; 0 for a device that is not there.
int DeletePrintDevice(TPrintDevice dev);
// How many devices are open (tests: every failure releases its device).
int OpenPrintDeviceCount();

// The finished PDF of an ended document (empty before).
const std::string& PrintDeviceOutput(TPrintDevice dev);
// Whether the device's destination is the file destination.
bool PrintDeviceToFile(TPrintDevice dev);
// Hands the ended document to the destination's print queue with its paper
// named (media); above 0 the job number, 0 when it was refused (reason in LastPrintFailure).
int SubmitPrintDocument(TPrintDevice dev);
// Hands bytes unchanged to the queue as a raw job ("application/vnd.cups-raw":
// the device gets them as they are, as an engraver set up as a printer
// wants its command stream); above 0 the job number, 0 when the queue is
// gone, is the file destination or refused the job (reason in LastPrintFailure).
int SubmitRawPrintJob(const std::string& destination, const std::string& title, const std::string& bytes);
// The print server's words for the last failure (UTF-8), empty when none.
extern std::string LastPrintFailure;
// libcups.so.2 and libcairo.so.2, loaded when printing first needs them.
// Without CUPS only the PDF file destination is listed and jobs are refused
// (LastPrintFailure names the library); without cairo no page device starts.
extern TLazyLibrary CupsLibrary;
extern TLazyLibrary CairoLibrary;

// Drawing on a started page, in device pixels. The pen's width 0 or 1 draws
// the thinnest line the device shows (one pixel), wider pens their width.
void PrintSetPen(TPrintDevice dev, const TPen& pen);
void PrintMoveTo(TPrintDevice dev, int x, int y);
void PrintLineTo(TPrintDevice dev, int x, int y);
void PrintPolyline(TPrintDevice dev, const TPoint* pts, int n);
void PrintRectangle(TPrintDevice dev, int left, int top, int right, int bottom);  // outline
void PrintFillRect(TPrintDevice dev, const TRect& r, TColorRef color);
// Text in the Windows code page with its top left at (x, y).
void PrintTextOut(TPrintDevice dev, int x, int y, const std::string& winText, const TFontSpec& font);
// A block of 32-bit pixels (blue, green, red, reserved; rows top-down)
// scaled to the rectangle; nothing on a device without raster.
void PrintDrawPixels32(TPrintDevice dev, int x, int y, int width, int height, int srcWidth, int srcHeight,
                       const uint8_t* bgra);

}  // namespace plat
