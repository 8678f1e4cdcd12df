// Print jobs over a table of fake destinations: every status of a document
// start, the set-up cached for the run, the device name, the job handed to
// the queue, and the page kept as a PDF file read back by pdfinfo and
// pdftoppm.
#include "frame/print_jobs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "platform/files.h"
#include "platform/printing.h"
#include "support/host_files.h"
#include "support/journal_folder.h"
#include "support/pdf_pages.h"

namespace print_jobs_test {

namespace fs = std::filesystem;
using plat::TPrinterDestination;
using plat::TPrinterPaper;

namespace {

// Sizes are in hundredths of a millimetre, upright, width first: 21000 is 210 mm. Landscape is a
// flag of the set-up and not a paper of its own.
const TPrinterPaper kA4{"iso_a4_210x297mm", 21000, 29700};
const TPrinterPaper kA3{"iso_a3_297x420mm", 29700, 42000};
const TPrinterPaper kLetter{"na_letter_8.5x11in", 21590, 27940};

// Fields not set here keep the defaults of the type, which give a working queue at 300 dpi. A4
// stands first, and a start without a cached set-up takes it.
TPrinterDestination Queue(const std::string& name, bool isDefault = false) {
  TPrinterDestination d;
  d.name = name;
  d.isDefault = isDefault;
  d.papers = {kA4, kA3};
  return d;
}

// What the fake set-up form saw and does.
struct TFakeForm {
  // The record works in both directions: a test fills in confirm, answer and answerSelection
  // before the call, and the fake form writes the rest for the test to check. By default the form
  // cancels.
  int calls = 0;
  bool confirm = false;
  TPrinterSetup answer;         // taken over on confirmation
  bool answerSelection = false;
  TPrinterSetup presetSeen;     // what the form was opened on
  std::vector<std::string> namesSeen;
  bool setUpSeen = false, noSelectionSeen = false;
};
// The form function gets no test object among its parameters, so the record has to be global.
// SetUp replaces it with a fresh one for each test.
TFakeForm gForm;

bool FakeSetupForm(const std::vector<TPrinterDestination>& dests, TPrinterSetup& choice, bool setUp,
                   bool noSelection, bool& selection) {
  ++gForm.calls;
  // The preset is copied before a confirmed answer overwrites choice, which serves as both input
  // and output.
  gForm.presetSeen = choice;
  gForm.namesSeen.clear();
  for (const TPrinterDestination& d : dests) gForm.namesSeen.push_back(d.name);
  gForm.setUpSeen = setUp;
  gForm.noSelectionSeen = noSelection;
  // Cancelling returns before choice and selection are written, so whatever changes after a cancel
  // comes from the caller.
  if (!gForm.confirm) return false;
  choice = gForm.answer;
  selection = gForm.answerSelection;
  return true;
}

class PrintJobsTest : public torvtest::MessageFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(torvtest::MessageFolderTest::SetUp());
    // The hook is a global of the program; it is kept here and put back in TearDown, also after a
    // test that sets it to null.
    keptHook_ = PrinterSetupFormHook;
    PrinterSetupFormHook = FakeSetupForm;
    PrinterSetup = TPrinterSetup{};
    gForm = TFakeForm{};
    plat::gFakePrintJobs.clear();
    // The address is handed over, not a copy, so a test only assigns table_ to change the queues
    // that the next call sees.
    plat::SetFakePrinterDestinations(&table_);
  }
  void TearDown() override {
    // A test that lowers the disk limit may stop at a failed ASSERT before lifting it, so it is
    // lifted here too.
    plat::gDiskBytesLeft = -1;
    // The fake list must be let go before the fixture dies, because it points at the member
    // table_.
    plat::SetFakePrinterDestinations(nullptr);
    plat::gFakePrintJobs.clear();
    PrinterSetup = TPrinterSetup{};
    PrinterSetupFormHook = keptHook_;
    torvtest::MessageFolderTest::TearDown();
  }
  // The file is read anew on each call, so a later call also sees messages added in between.
  std::string Transcript() const { return torvtest::ReadHostFile(dir_ / "transcript.txt"); }

  std::vector<TPrinterDestination> table_;
  decltype(PrinterSetupFormHook) keptHook_ = nullptr;
};

// --- the status of a document start -----------------------------------------------

struct TStatusCase {
  const char* what;
  std::vector<TPrinterDestination> table;
  TPrinterSetup cached;  // held false: nothing cached
  uint8_t requireRaster;
  int32_t status;
  int32_t metrics[6];  // when started: px, px, dpi, dpi, mm, mm
};

// The queue comes in by value, so the change is made to a private copy that is returned for the
// table. The function pointer accepts only lambdas that capture nothing.
TPrinterDestination With(TPrinterDestination d, void (*change)(TPrinterDestination&)) {
  change(d);
  return d;
}

TEST_F(PrintJobsTest, EveryStatusOfADocumentStart) {
  const TPrinterSetup none;
  auto cached = [](const std::string& name, TPrinterPaper paper, bool landscape) {
    TPrinterSetup s;
    s.held = true;
    s.destination = name;
    s.paper = paper;
    s.landscape = landscape;
    return s;
  };
  // Metrics follow from paper and resolution: 210 / 25.4 * 300 = 2480.3 gives 2480, and 297 mm
  // gives 3508. Letter across swaps the sides but not the resolutions: 279.4 mm at 600 dpi is 6600
  // pixels, 215.9 mm at 300 dpi is 2550. A cached queue that is gone fails even though a default
  // queue exists; there is no silent switch to another printer.
  const std::vector<TStatusCase> cases = {
      {"queues but none is the default", {Queue("Büro"), Queue("Werkstatt")}, none, 0, kPrinterNoSetup, {}},
      {"the cached queue is gone", {Queue("Büro", true)}, cached("Keller", kA4, false), 0, kPrinterOpenFailed, {}},
      {"the queue cannot be opened", {With(Queue("Büro", true), [](auto& d) { d.failOpen = true; })}, none, 0,
       kPrinterOpenFailed, {}},
      {"a paper of 0 mm", {With(Queue("Büro", true), [](auto& d) { d.papers = {{"leer", 0, 29700}}; })}, none, 0,
       kPrinterBadMetric, {}},
      {"no paper at all", {With(Queue("Büro", true), [](auto& d) { d.papers.clear(); })}, none, 0, kPrinterBadMetric,
       {}},
      {"a resolution of 0", {With(Queue("Büro", true), [](auto& d) { d.dpiY = 0; })}, none, 0, kPrinterBadMetric, {}},
      {"the document is refused", {With(Queue("Büro", true), [](auto& d) { d.refuseStart = true; })}, none, 0,
       kPrinterStartFailed, {}},
      {"no raster where raster is required", {With(Queue("Roh", true), [](auto& d) { d.raster = false; })}, none, 1,
       kPrinterNoRaster, {}},
      {"no raster where none is required", {With(Queue("Roh", true), [](auto& d) { d.raster = false; })}, none, 0,
       kPrinterStarted, {2480, 3508, 300, 300, 210, 297}},
      {"the default queue's A4 at 300 dpi", {Queue("Büro", true)}, none, 1, kPrinterStarted,
       {2480, 3508, 300, 300, 210, 297}},
      {"letter across at 600 x 300 dpi",
       {With(Queue("Büro"), [](auto& d) { d.papers = {kLetter}, d.dpiX = 600, d.dpiY = 300; })},
       cached("Büro", kLetter, true), 0, kPrinterStarted, {6600, 2550, 600, 300, 279, 216}},
      {"no queue at all: the file", {}, none, 1, kPrinterStarted, {2480, 3508, 300, 300, 210, 297}},
  };
  for (const TStatusCase& c : cases) {
    SCOPED_TRACE(c.what);
    table_ = c.table;
    PrinterSetup = c.cached;
    TPrinterDocument doc;
    doc.requireRaster = c.requireRaster;
    // A start that forgot to write its status would leave this 99 behind.
    doc.status = 99;
    const TPrinterDc dc = BeginPrinterDocument(doc);
    EXPECT_EQ(doc.status, c.status);
    // A context is returned exactly when the status is kPrinterStarted, so callers may test either
    // one.
    EXPECT_EQ(dc != 0, c.status == kPrinterStarted);
    if (c.status == kPrinterStarted) {
      const int32_t got[6] = {doc.pageWidthPx, doc.pageHeightPx, doc.dpiX, doc.dpiY, doc.pageWidthMm, doc.pageHeightMm};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.metrics[i]) << "metric " << i;
      EXPECT_EQ(plat::OpenPrintDeviceCount(), 1);
      // A page without the file destination goes to the fake queue.
      const bool toFile = c.table.empty();
      EXPECT_TRUE(EndPrinterDocument(dc));
      EXPECT_EQ(plat::gFakePrintJobs.size(), toFile ? 0u : 1u);
      EXPECT_EQ(fs::exists(dir_ / "DRUCK001.PDF"), toFile);
      // All cases share one folder and one job list. Without this clean-up a later file case would
      // get another name, and the job count would no longer be 0 or 1.
      fs::remove(dir_ / "DRUCK001.PDF");
      plat::gFakePrintJobs.clear();
    }
    // Whatever failed, nothing stays open.
    EXPECT_EQ(plat::OpenPrintDeviceCount(), 0);
  }
}

// 0 is what a failed start returns. Because ending it merely reports failure, a start can be
// passed straight into the end call, as tests below do.
TEST_F(PrintJobsTest, EndingNoContextFails) { EXPECT_FALSE(EndPrinterDocument(0)); }

// --- the set-up of the run ------------------------------------------------------------

TEST_F(PrintJobsTest, ASetUpCancelledOnFirstUseCachesNothingAndTheStartTakesTheDefault) {
  // The default queue stands second, so finding it in the form shows that the flag decides and not
  // the position.
  table_ = {Queue("Werkstatt"), Queue("Büro", true)};
  TPrinterSetupRequest req;
  req.noSelection = 1;
  req.setUp = 1;
  EXPECT_FALSE(RunPrinterSetupDialog(req));
  EXPECT_EQ(gForm.calls, 1);
  // The form opened on the default printer, listing every queue and the file.
  EXPECT_EQ(gForm.presetSeen.destination, "Büro");
  EXPECT_EQ(gForm.namesSeen, (std::vector<std::string>{"Werkstatt", "Büro", plat::kPdfFileDestination}));
  EXPECT_TRUE(gForm.setUpSeen);
  EXPECT_TRUE(gForm.noSelectionSeen);
  EXPECT_FALSE(PrinterSetup.held);
  EXPECT_EQ(GetPrinterDeviceName(), "");

  TPrinterDocument doc;
  const TPrinterDc dc = BeginPrinterDocument(doc);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(gForm.calls, 1);  // silently
  // The device name is converted, with 0x81 for the letter ü, while the job below still carries
  // the queue's own spelling. The converted name must not be used to look up a queue.
  EXPECT_EQ(GetPrinterDeviceName(), "B\x81ro");  // DOS code page
  EXPECT_TRUE(EndPrinterDocument(dc));
  ASSERT_EQ(plat::gFakePrintJobs.size(), 1u);
  EXPECT_EQ(plat::gFakePrintJobs[0].destination, "Büro");
}

TEST_F(PrintJobsTest, AConfirmedSetUpReplacesTheCacheAndACancelledOneKeepsIt) {
  table_ = {Queue("Werkstatt"), Queue("Büro", true)};
  // The first start caches the default.
  TPrinterDocument doc;
  // This job stays in the fake list, which is why the later one is expected at index 1 with two
  // jobs in all.
  EXPECT_TRUE(EndPrinterDocument(BeginPrinterDocument(doc)));
  EXPECT_EQ(GetPrinterDeviceName(), "B\x81ro");

  gForm.confirm = true;
  gForm.answer.destination = "Werkstatt";
  gForm.answer.paper = kA3;
  gForm.answer.landscape = true;
  gForm.answerSelection = true;
  TPrinterSetupRequest req;  // selection allowed
  ASSERT_TRUE(RunPrinterSetupDialog(req));
  EXPECT_EQ(gForm.presetSeen.destination, "Büro");  // opened on the cache
  EXPECT_EQ(req.selectionChosen, 1);
  EXPECT_EQ(GetPrinterDeviceName(), "Werkstatt");
  TPrinterDocument across;
  const TPrinterDc dc = BeginPrinterDocument(across);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(across.pageWidthMm, 420);
  EXPECT_EQ(across.pageHeightMm, 297);
  // A3 across: 420 / 25.4 * 300 = 4960.6 rounds to 4961, and the 297 mm side gives 3508.
  EXPECT_EQ(across.pageWidthPx, 4961);
  EXPECT_EQ(across.pageHeightPx, 3508);
  EXPECT_TRUE(EndPrinterDocument(dc));
  ASSERT_EQ(plat::gFakePrintJobs.size(), 2u);
  EXPECT_EQ(plat::gFakePrintJobs[1].destination, "Werkstatt");

  // Selection only is never chosen where the request offers none.
  TPrinterSetupRequest noSel;
  // The fake form still answers with a selection here, as answerSelection is true from above. The
  // 0 afterwards therefore comes from the dialog function and not from the form.
  noSel.noSelection = 1;
  gForm.answer.destination = plat::kPdfFileDestination;
  gForm.answer.paper = kA4;
  gForm.answer.landscape = false;
  ASSERT_TRUE(RunPrinterSetupDialog(noSel));
  EXPECT_EQ(noSel.selectionChosen, 0);
  EXPECT_EQ(GetPrinterDeviceName(), "PDF-Datei");

  // The request is the first one, which allowed a selection; cancelling must leave the cached file
  // destination as it is, and the form must have been opened on it.
  gForm.confirm = false;
  EXPECT_FALSE(RunPrinterSetupDialog(req));
  EXPECT_EQ(GetPrinterDeviceName(), "PDF-Datei");
  EXPECT_EQ(gForm.presetSeen.destination, "PDF-Datei");
}

TEST_F(PrintJobsTest, WithoutAFormTheSetUpIsCancelled) {
  // A null hook stands for a program without a form. It counts as a cancel and caches nothing.
  PrinterSetupFormHook = nullptr;
  TPrinterSetupRequest req;
  EXPECT_FALSE(RunPrinterSetupDialog(req));
  EXPECT_FALSE(PrinterSetup.held);
}

TEST_F(PrintJobsTest, TheDeviceNameKeepsAtMost255Characters) {
  // The job itself goes through with all 300 characters; only the reported name is cut, dropping
  // the last 45.
  const std::string longName(300, 'q');
  table_ = {Queue(longName, true)};
  TPrinterDocument doc;
  EXPECT_TRUE(EndPrinterDocument(BeginPrinterDocument(doc)));
  EXPECT_EQ(GetPrinterDeviceName(), std::string(255, 'q'));
}

// --- where the page goes -----------------------------------------------------------------

TEST_F(PrintJobsTest, AJobTheQueueRefusesIsToldAndTheContextReleased) {
  // Unlike refuseStart in the table above, this queue accepts the document and fails only when the
  // finished page is handed over. The context must be released all the same, because the caller
  // has no second chance to end it.
  table_ = {With(Queue("Büro", true), [](auto& d) { d.refuseJob = true; })};
  TPrinterDocument doc;
  const TPrinterDc dc = BeginPrinterDocument(doc);
  ASSERT_NE(dc, 0u);
  EXPECT_FALSE(EndPrinterDocument(dc));
  EXPECT_EQ(plat::OpenPrintDeviceCount(), 0);
  EXPECT_TRUE(plat::gFakePrintJobs.empty());
  EXPECT_NE(Transcript().find("Der Drucker nahm den Auftrag nicht an"), std::string::npos) << Transcript();
}

TEST_F(PrintJobsTest, TheQueueGetsThePdfOfThePageWithTheDocumentsName) {
  table_ = {Queue("Büro", true)};
  TPrinterDocument doc;
  doc.name = "Zeichnung";
  const TPrinterDc dc = BeginPrinterDocument(doc);
  ASSERT_NE(dc, 0u);
  // Positions are device pixels, not millimetres.
  plat::PrintMoveTo(dc, 100, 100);
  plat::PrintLineTo(dc, 1000, 100);
  ASSERT_TRUE(EndPrinterDocument(dc));
  ASSERT_EQ(plat::gFakePrintJobs.size(), 1u);
  EXPECT_EQ(plat::gFakePrintJobs[0].title, "Zeichnung");
  // The header and the end mark together show that the job holds a finished document and not one
  // cut off while being written.
  const std::string& pdf = plat::gFakePrintJobs[0].pdf;
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

// Lines at known millimetre positions: a vertical one at x 50 mm (y 20-250
// mm) and a horizontal one at y 100 mm (x 30-180 mm), 3 pixels wide.
void DrawKnownLines(TPrinterDc dc, const TPrinterDocument& doc) {
  // Millimetres become the nearest pixel: 50 mm at 300 dpi is 590.55, so 591. Vertical positions
  // use dpiX too, so the helper suits only pages with equal resolutions in both directions.
  auto px = [&](double mm) { return int(std::lround(mm / 25.4 * doc.dpiX)); };
  plat::PrintSetPen(dc, plat::TPen{plat::kPenSolid, 3, 0});
  plat::PrintMoveTo(dc, px(50), px(20));
  plat::PrintLineTo(dc, px(50), px(250));
  plat::PrintMoveTo(dc, px(30), px(100));
  plat::PrintLineTo(dc, px(180), px(100));
}

// The PDF holds one A4 page (pdfinfo) with ink on those lines and nowhere
// else (pdftoppm at 254 dpi: 10 pixels per mm).
void ExpectKnownLinesPage(const fs::path& pdf, const fs::path& folder) {
  double wMm = 0, hMm = 0;
  ASSERT_TRUE(torvtest::PdfPageSizeMm(pdf, wMm, hMm));
  EXPECT_NEAR(wMm, 210.0, 0.5);
  EXPECT_NEAR(hMm, 297.0, 0.5);
  const torvtest::TGreyPage page = torvtest::RenderPdfGrey(pdf, 254, folder);
  // These are ASSERTs because the loops below index pixels near 2500 down and 1800 across. A
  // failed one leaves only this helper; the calling test goes on.
  ASSERT_NEAR(page.width, 2100, 1);  // pdftoppm rounds the page up
  ASSERT_NEAR(page.height, 2970, 1);
  // The area allowed for ink is each line widened by 0.6 mm on all sides, the ends included.
  auto onLines = [](double xMm, double yMm) {
    const double tol = 0.6;  // the pen is 0.25 mm wide, plus anti-aliasing
    const bool vertical = std::abs(xMm - 50) <= tol && yMm >= 20 - tol && yMm <= 250 + tol;
    const bool horizontal = std::abs(yMm - 100) <= tol && xMm >= 30 - tol && xMm <= 180 + tol;
    return vertical || horizontal;
  };
  // A pixel darker than 160 counts as ink. Its centre is compared, so column 500 lies at 50.05 mm.
  int strayInk = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) < 160 && !onLines((x + 0.5) / 10.0, (y + 0.5) / 10.0)) ++strayInk;
  EXPECT_EQ(strayInk, 0);
  // Sampling stops 2 mm short of both ends so that the line caps play no part. At each height the
  // darkest pixel between columns 495 and 506 counts, since rounding and smoothing may shift the
  // line a little within that window. One gap in the line fails the check at its own position.
  for (double y = 22; y <= 248; y += 2) {
    int darkest = 255;
    for (int x = 495; x <= 506; ++x) darkest = std::min(darkest, page.At(x, int(y * 10)));
    EXPECT_LT(darkest, 100) << "vertical line at y " << y << " mm";
  }
  for (double x = 32; x <= 178; x += 2) {
    int darkest = 255;
    for (int y = 995; y <= 1006; ++y) darkest = std::min(darkest, page.At(int(x * 10), y));
    EXPECT_LT(darkest, 100) << "horizontal line at x " << x << " mm";
  }
}

// Lines at known millimetre positions on A4 kept as a file.
TEST_F(PrintJobsTest, APageKeptAsAFileHasThePaperAndInkOnlyOnTheLines) {
  ASSERT_TRUE(torvtest::ToolOnPath("pdfinfo") && torvtest::ToolOnPath("pdftoppm"))
      << "poppler-utils is missing: scripts/install-deps.sh installs it";
  table_ = {};  // no queue: the file destination
  TPrinterDocument doc;
  const TPrinterDc dc = BeginPrinterDocument(doc);
  ASSERT_NE(dc, 0u);
  // The line helper needs the resolution in the document record, which the start fills in.
  ASSERT_EQ(doc.dpiX, 300);
  DrawKnownLines(dc, doc);
  ASSERT_TRUE(EndPrinterDocument(dc));

  const fs::path pdf = dir_ / "DRUCK001.PDF";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_NE(Transcript().find("DRUCK001.PDF"), std::string::npos) << Transcript();
  // The page is written under this temporary name, and none may remain once the real file exists.
  EXPECT_FALSE(fs::exists(dir_ / "DRUCK001.PDF.$$$"));
  ExpectKnownLinesPage(pdf, dir_);

  // The next page gets the next free name.
  TPrinterDocument next;
  ASSERT_TRUE(EndPrinterDocument(BeginPrinterDocument(next)));
  EXPECT_TRUE(fs::exists(dir_ / "DRUCK002.PDF"));
}

// The folder cups-pdf writes a job of this user into (its "Out" setting).
fs::path CupsPdfOutputFolder() {
  // The folder used when the configuration has no active Out line. If there are several such
  // lines, the last one wins.
  std::string out = "${HOME}/PDF";
  std::istringstream conf(torvtest::ReadHostFile("/etc/cups/cups-pdf.conf"));
  for (std::string line; std::getline(conf, line);)
    if (line.rfind("Out ", 0) == 0) out = line.substr(4);
  // The home folder comes from the account entry and not from the environment, which a test run
  // may have changed. Without an entry it is empty.
  const struct passwd* pw = getpwuid(getuid());
  const std::string home = pw && pw->pw_dir ? pw->pw_dir : "";
  if (size_t at = out.find("${HOME}"); at != std::string::npos) out.replace(at, 7, home);
  return out;
}

// A real print server with a cups-pdf queue: the job arrives as a PDF of the
// same page.
TEST_F(PrintJobsTest, ACupsPdfQueueGetsTheSamePage) {
  // Dropping the fake table makes the listing and the start below use the system's real queues.
  plat::SetFakePrinterDestinations(nullptr);
  if (!fs::exists("/usr/lib/cups/backend/cups-pdf"))
    GTEST_SKIP() << "printer-driver-cups-pdf is not installed: no queue to print into";
  plat::TPrinterDestination queue;
  for (const plat::TPrinterDestination& d : plat::ListPrinterDestinations())
    if (d.deviceUri.rfind("cups-pdf:", 0) == 0) queue = d;
  if (queue.name.empty())
    GTEST_SKIP() << "no print server running with a cups-pdf queue (lpadmin -p PDF -v cups-pdf:/ -E)";
  ASSERT_TRUE(torvtest::ToolOnPath("pdfinfo") && torvtest::ToolOnPath("pdftoppm"));
  const fs::path outFolder = CupsPdfOutputFolder();
  // A snapshot of the folder before printing, since only a file that was not there may count as
  // the job's result. The error code variant turns a folder that does not exist yet into an empty
  // list instead of an exception.
  std::set<fs::path> before;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(outFolder, ec)) before.insert(e.path());

  // Filling the cache directly makes the start use this queue, whichever one is the system's
  // default, and shows no form.
  PrinterSetup = TPrinterSetup{true, queue.name, kA4, false};
  TPrinterDocument doc;
  doc.name = "TORV Probe";
  const TPrinterDc dc = BeginPrinterDocument(doc);
  ASSERT_NE(dc, 0u) << doc.status;
  DrawKnownLines(dc, doc);
  ASSERT_TRUE(EndPrinterDocument(dc)) << Transcript();

  // The queue works on its own time: wait up to 60 s for a whole new PDF.
  fs::path arrived;
  // 600 rounds of 100 ms make the 60 seconds; the loop ends as soon as a file qualifies.
  for (int i = 0; i < 600 && arrived.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const auto& e : fs::directory_iterator(outFolder, ec))
      if (!before.count(e.path()) && e.path().extension() == ".pdf") {
        // The file may show up while it is still being written. Without the end mark it is left
        // for the next round.
        const std::string bytes = torvtest::ReadHostFile(e.path());
        if (bytes.find("%%EOF") != std::string::npos) arrived = e.path();
      }
  }
  ASSERT_FALSE(arrived.empty()) << "nothing arrived in " << outFolder;
  ExpectKnownLinesPage(arrived, dir_);
  // The output lands in the user's own folder, so the test takes away the one file it caused.
  fs::remove(arrived, ec);
}

TEST_F(PrintJobsTest, APageThatCannotBeWrittenIsNotTakenForPrinted) {
  table_ = {};
  // A full disk: the save fails, says so and leaves nothing behind.
  plat::gDiskBytesLeft = 200;
  TPrinterDocument doc;
  TPrinterDc dc = BeginPrinterDocument(doc);
  ASSERT_NE(dc, 0u);
  EXPECT_FALSE(EndPrinterDocument(dc));
  // The limit is lifted at once, as the test writes files of its own further down.
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(plat::OpenPrintDeviceCount(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "DRUCK001.PDF"));
  EXPECT_FALSE(fs::exists(dir_ / "DRUCK001.PDF.$$$"));
  EXPECT_NE(Transcript().find("DRUCK001.PDF"), std::string::npos) << Transcript();
  // The file name may appear in the error message, but the text that reports a kept page must not.
  EXPECT_EQ(Transcript().find("PDF-Datei in"), std::string::npos) << Transcript();

  // Names taken by files, by a leftover temporary or by a folder are skipped;
  // with all of them taken nothing is written and the user is told.
  fs::create_directory(dir_ / "DRUCK001.PDF");
  // A leftover temporary blocks its number although DRUCK002.PDF itself does not exist, so the
  // first free number is 3.
  torvtest::WriteHostFile(dir_ / "DRUCK002.PDF.$$$", "x");
  EXPECT_EQ(NextPrintFileName(), "DRUCK003.PDF");
  for (int n = 3; n <= 999; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "DRUCK%03d.PDF", n);
    torvtest::WriteHostFile(dir_ / name, "x");
  }
  // An empty name means that all numbers from 001 to 999 are taken; counting does not go on to
  // four digits.
  EXPECT_EQ(NextPrintFileName(), "");
  dc = BeginPrinterDocument(doc);
  ASSERT_NE(dc, 0u);
  EXPECT_FALSE(EndPrinterDocument(dc));
  EXPECT_EQ(plat::OpenPrintDeviceCount(), 0);
  EXPECT_NE(Transcript().find("DRUCK999.PDF belegt"), std::string::npos) << Transcript();
  // The last name in the series still has its old contents, so running out of names does not
  // overwrite it.
  EXPECT_EQ(torvtest::ReadHostFile(dir_ / "DRUCK999.PDF"), "x");
}

}  // namespace

}  // namespace print_jobs_test
