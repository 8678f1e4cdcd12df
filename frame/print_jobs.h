// Print jobs: the printer set-up of the run, and the start and end of a
// printed page on the chosen printer. The printing commands call these four:
//
//   TPrinterSetupRequest req;            // owner, no-selection 1, set-up 1
//   if (!RunPrinterSetupDialog(req)) return;   // only when the user asks
//   TPrinterDocument doc;                // empty name, require-raster 0, clip 1
//   TPrinterDc dc = BeginPrinterDocument(doc);
//   if (!dc) return;                     // doc.status says why (-1 .. -5)
//   ... draw with PrintMoveTo/PrintLineTo/... of platform/printing.h into
//       dc, in device pixels: doc.pageWidthPx x doc.pageHeightPx at
//       doc.dpiX x doc.dpiY (doc.pageWidthMm x doc.pageHeightMm) ...
//   EndPrinterDocument(dc);
//
// The set-up (destination, paper, orientation) is cached for the whole run:
// none at the start, filled by the first document start (the default
// printer, silently) or the first confirmed set-up form, replaced by every
// later confirmed form, kept when the form is cancelled.
//
// Where the page goes: a print server queue gets the PDF as a job; the file
// destination "PDF-Datei" (the default when the system has no printer
// queue) keeps it as "DRUCKnnn.PDF" in the program folder, written through
// the whole-file save, and a message box names the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/printing.h"

// The device context of a started page (0: none).
using TPrinterDc = plat::TPrintDevice;

struct TPrinterSetupRequest {
  uint32_t ownerWindow = 0;
  uint8_t noSelection = 0;      // 1: the form offers no "selection only"
  uint8_t setUp = 0;            // 1: the set-up page (printer, paper, orientation) only
  uint8_t selectionChosen = 0;  // out: 1 when "selection only" was chosen
};

// Status of a document start.
enum TPrinterStatus : int32_t {
  kPrinterStarted = 0,
  kPrinterNoSetup = -1,      // no printer set up and no default printer
  kPrinterOpenFailed = -2,   // the printer could not be opened
  kPrinterBadMetric = -3,    // a page metric is not positive
  kPrinterStartFailed = -4,  // the printer refused the document
  kPrinterNoRaster = -5,     // the printer cannot copy bitmaps
};

struct TPrinterDocument {
  // Filled by the start: the page in device pixels, the resolution in
  // pixels per inch, the page in millimetres.
  int32_t pageWidthPx = 0;
  int32_t pageHeightPx = 0;
  int32_t dpiX = 0;
  int32_t dpiY = 0;
  int32_t pageWidthMm = 0;
  int32_t pageHeightMm = 0;
  std::string name;           // the document's name (DOS code page), may be empty
  uint8_t requireRaster = 0;  // 1: refuse a printer that cannot copy bitmaps
  uint8_t clip = 1;           // 1: drawing is limited to the page
  int32_t status = kPrinterStarted;
};

// --- the cached set-up ---------------------------------------------------------
struct TPrinterSetup {
  bool held = false;        // false at program start
  std::string destination;  // the queue's name as the print server has it (UTF-8)
  plat::TPrinterPaper paper;
  bool landscape = false;
};
extern TPrinterSetup PrinterSetup;

// The set-up form (ui/, set by app/ at start): shows the destinations with
// choice as the preset, and on confirmation leaves the chosen destination,
// paper and orientation in choice (and selection only in selectionChosen).
// setUp and noSelection as in the request. Default: nothing shown, cancelled.
extern bool (*PrinterSetupFormHook)(const std::vector<plat::TPrinterDestination>& destinations,
                                    TPrinterSetup& choice, bool setUp, bool noSelection,
                                    bool& selectionChosen);

// --- message numbers -------------------------------------------------------------
constexpr int16_t kPrintSavedAsFileMessage = 5570;  // the page kept as a PDF file (+ its path)
constexpr int16_t kPrintJobRefusedMessage = 5571;   // the queue refused the job (+ queue, reason)
constexpr int16_t kPrintNamesTakenMessage = 5572;   // every DRUCKnnn.PDF name is taken

// True when the user confirmed the form; the confirmed set-up is cached.
bool RunPrinterSetupDialog(TPrinterSetupRequest& request);
// Starts a document and its page on the cached (or default) printer; 0 with
// doc.status set when it cannot.
TPrinterDc BeginPrinterDocument(TPrinterDocument& doc);
// Ends the page and starts the next one of the same document (a text of
// several pages); false when the printer refused it.
bool StartNextPrinterPage(TPrinterDc dc, const TPrinterDocument& doc);
// Ends the page and the document, delivers it and releases the context;
// true when all of it succeeded (the context is released in any case).
bool EndPrinterDocument(TPrinterDc dc);
// The chosen printer's name (DOS code page, at most 255 characters); empty
// when no set-up is cached.
std::string GetPrinterDeviceName();

// The name the next page kept as a file gets: the first free "DRUCKnnn.PDF"
// (001-999) in the program folder; empty when all are taken.
std::string NextPrintFileName();
