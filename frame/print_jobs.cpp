/*
 * Chooses a printer, opens a page on it and delivers the finished document to a print queue or as
 * a numbered PDF file. The cached PrinterSetup links the steps: the form or the system default
 * fills it, and BeginPrinterDocument opens the device it names. The handle then passes through
 * StartNextPrinterPage, where more pages are needed, to EndPrinterDocument, which releases it. A
 * start that returns 0 has already released what it opened, so the caller has nothing to end.
 */
#include "frame/print_jobs.h"

#include <cassert>
#include <cstdio>

#include "frame/messages.h"
#include "frame/whole_file_save.h"
#include "platform/files.h"

TPrinterSetup PrinterSetup;
bool (*PrinterSetupFormHook)(const std::vector<plat::TPrinterDestination>&, TPrinterSetup&, bool, bool,
                             bool&) = nullptr;

namespace {

constexpr int kPrintFileNumbers = 999;
constexpr size_t kPrinterNameMax = 255;

// The set-up the default printer gives: its default paper, upright.
bool DefaultPrinterSetup(TPrinterSetup& setup) {
  plat::TPrinterDestination d;
  if (!plat::GetDefaultPrinterDestination(d)) return false;
  setup.held = true;
  setup.destination = d.name;
  // A default paper index that is negative or past the list gives an empty paper instead of a read
  // outside the list.
  setup.paper = d.defaultPaper >= 0 && size_t(d.defaultPaper) < d.papers.size() ? d.papers[size_t(d.defaultPaper)]
                                                                                  : plat::TPrinterPaper{};
  setup.landscape = false;
  return true;
}

// Stores the ended document as a file in the program folder and names it.
bool KeepPrintedPageAsFile(const std::string& pdf) {
  const std::string name = NextPrintFileName();
  if (name.empty()) {
    ShowTitledMessage(GetMessageLine(kPrintNamesTakenMessage));
    return false;
  }
  if (!SaveWholeFileBytes(name, pdf.data(), pdf.size())) return false;
  ShowTitledMessage(GetMessageLine(kPrintSavedAsFileMessage) + "\r\n" + plat::ProgramFolder() + name);
  return true;
}

bool SendPrintedPage(TPrinterDc dc) {
  if (plat::SubmitPrintDocument(dc) > 0) return true;
  std::string text = GetMessageLine(kPrintJobRefusedMessage) + "\r\n" + GetPrinterDeviceName();
  // The reason arrives as UTF-8 and is converted, since the rest of the box text is in the DOS
  // code page.
  if (!plat::LastPrintFailure.empty()) text += "\r\n" + plat::DosFromUtf8(plat::LastPrintFailure);
  ShowTitledMessage(text);
  return false;
}

}  // namespace

std::string NextPrintFileName() {
  for (int n = 1; n <= kPrintFileNumbers; ++n) {
    char name[24];  // room for any int, so the compiler sees no cut
    std::snprintf(name, sizeof name, "DRUCK%03d.PDF", n);
    const std::string temp = WholeFileTempName(name);
    // The temporary name of the whole-file save must be free too, and a folder blocks a name as a
    // file does. With DRUCK001.PDF present and nothing else, the result is DRUCK002.PDF.
    if (!plat::FileExists(name) && !plat::FolderExists(name) && !plat::FileExists(temp) && !plat::FolderExists(temp))
      return name;
  }
  return "";
}

bool RunPrinterSetupDialog(TPrinterSetupRequest& request) {
  request.selectionChosen = 0;
  // The form edits a copy, so a cancelled form leaves the cached set-up as it was.
  TPrinterSetup choice = PrinterSetup;
  // Without a cached set-up the form opens on the default printer.
  if (!choice.held && !DefaultPrinterSetup(choice)) choice = TPrinterSetup{};
  const std::vector<plat::TPrinterDestination> destinations = plat::ListPrinterDestinations();
  bool selection = false;
  if (!PrinterSetupFormHook ||
      !PrinterSetupFormHook(destinations, choice, request.setUp != 0, request.noSelection != 0, selection))
    return false;
  choice.held = true;
  PrinterSetup = choice;
  // A selection reported by the form counts only when the request allowed one.
  request.selectionChosen = selection && request.noSelection == 0 ? 1 : 0;
  return true;
}

TPrinterDc BeginPrinterDocument(TPrinterDocument& doc) {
  doc.status = kPrinterStarted;
  if (!PrinterSetup.held) {
    TPrinterSetup fallback;
    if (DefaultPrinterSetup(fallback)) PrinterSetup = fallback;
  }
  if (!PrinterSetup.held) {
    doc.status = kPrinterNoSetup;
    return 0;
  }
  const TPrinterDc dc = plat::CreatePrintDevice(PrinterSetup.destination, PrinterSetup.paper, PrinterSetup.landscape);
  if (!dc) {
    doc.status = kPrinterOpenFailed;
    return 0;
  }
  // From here on each refusal deletes the device first, because the caller gets 0 and could not
  // release it.
  if (doc.requireRaster && !plat::GetPrintDeviceCap(dc, plat::kCapRaster)) {
    plat::DeletePrintDevice(dc);
    doc.status = kPrinterNoRaster;
    return 0;
  }
  doc.pageWidthPx = plat::GetPrintDeviceCap(dc, plat::kCapHorzRes);
  doc.pageHeightPx = plat::GetPrintDeviceCap(dc, plat::kCapVertRes);
  doc.dpiX = plat::GetPrintDeviceCap(dc, plat::kCapLogPixelsX);
  doc.dpiY = plat::GetPrintDeviceCap(dc, plat::kCapLogPixelsY);
  doc.pageWidthMm = plat::GetPrintDeviceCap(dc, plat::kCapHorzSize);
  doc.pageHeightMm = plat::GetPrintDeviceCap(dc, plat::kCapVertSize);
  if (doc.pageWidthPx <= 0 || doc.pageHeightPx <= 0 || doc.dpiX <= 0 || doc.dpiY <= 0 || doc.pageWidthMm <= 0 ||
      doc.pageHeightMm <= 0) {
    plat::DeletePrintDevice(dc);
    doc.status = kPrinterBadMetric;
    return 0;
  }
  if (plat::StartPrintDocument(dc, plat::Utf8FromDos(doc.name)) <= 0) {
    plat::DeletePrintDevice(dc);
    doc.status = kPrinterStartFailed;
    return 0;
  }
  const int pageStarted = plat::StartPrintPage(dc);
  assert(pageStarted > 0);  // a started document always takes its page
  (void)pageStarted;
  if (doc.clip) plat::IntersectPrintClip(dc, plat::TRect{0, 0, doc.pageWidthPx, doc.pageHeightPx});
  return dc;
}

// False leaves the context open, so the caller must still pass it to EndPrinterDocument.
bool StartNextPrinterPage(TPrinterDc dc, const TPrinterDocument& doc) {
  if (!dc) return false;
  if (plat::EndPrintPage(dc) <= 0) return false;
  if (plat::StartPrintPage(dc) <= 0) return false;
  if (doc.clip) plat::IntersectPrintClip(dc, plat::TRect{0, 0, doc.pageWidthPx, doc.pageHeightPx});
  return true;
}

bool EndPrinterDocument(TPrinterDc dc) {
  if (!dc) return false;
  bool ok = plat::EndPrintPage(dc) > 0;
  if (ok) ok = plat::EndPrintDocument(dc) > 0;
  // The document is delivered only after page and document have both ended, and its output is read
  // before the context is deleted below.
  if (ok) ok = plat::PrintDeviceToFile(dc) ? KeepPrintedPageAsFile(plat::PrintDeviceOutput(dc)) : SendPrintedPage(dc);
  // The context is released whatever step failed: a failed page leaves
  // nothing behind.
  const bool released = plat::DeletePrintDevice(dc) > 0;
  return ok && released;
}

std::string GetPrinterDeviceName() {
  if (!PrinterSetup.held) return "";
  std::string name = plat::DosFromUtf8(PrinterSetup.destination);
  // The cut comes after the conversion, so the limit counts characters of the DOS code page and
  // not UTF-8 bytes.
  if (name.size() > kPrinterNameMax) name.resize(kPrinterNameMax);
  return name;
}
