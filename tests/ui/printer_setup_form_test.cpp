// The printer set-up form driven by keys in the headless window: the printer
// from the popup list, paper and orientation from the form, and what a
// cancel in either step leaves.
#include "ui/printer_setup_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paced_script.h"
#include "ui_screen.h"

namespace printer_setup_form_test {

using plat::TPrinterDestination;
using plat::TPrinterPaper;
using uitest::NewScript;
using uitest::TScreen;

// Sizes are width and height in hundredths of a millimetre, upright: 21000 by 29700 is 210 x 297
// mm.
const TPrinterPaper kA4{"iso_a4_210x297mm", 21000, 29700};
const TPrinterPaper kA3{"iso_a3_297x420mm", 29700, 42000};
const TPrinterPaper kA5{"iso_a5_148x210mm", 14800, 21000};

// The order matters to the key scripts: one step up from "Büro" must land on "Werkstatt", and the
// PDF destination stands last.
std::vector<TPrinterDestination> Destinations() {
  std::vector<TPrinterDestination> d(3);
  d[0].name = "Werkstatt";
  d[0].papers = {kA4, kA3, kA5};
  d[1].name = "Büro";
  d[1].papers = {kA4, kA3};
  // The default here is A3, while the tests preset A4 for this printer. A preset taken unchanged
  // must therefore come back as A4, which shows that the held paper wins over the printer's
  // default.
  d[1].defaultPaper = 1;
  d[2].name = plat::kPdfFileDestination;
  d[2].papers = {kA4};
  d[2].toFile = true;
  return d;
}

TPrinterSetup Cached(const std::string& name, TPrinterPaper paper, bool landscape) {
  TPrinterSetup s;
  s.held = true;
  s.destination = name;
  s.paper = paper;
  s.landscape = landscape;
  return s;
}

// One run of the form: the script and setUp go in, and the remaining fields are the return value
// and the state expected afterwards.
struct TFormCase {
  const char* what;
  const char* script;
  bool setUp;
  bool confirmed;
  std::string destination;  // the choice afterwards
  std::string paper;
  bool landscape;
  bool selection;
};

TEST(PrinterSetupForm, KeysChoosePrinterPaperAndOrientation) {
  const TFormCase cases[] = {
      {"Esc in the printer list", "key Esc\n", true, false, "Büro", "iso_a4_210x297mm", true, false},
      {"Esc in the form", "key Enter\nkey Esc\n", true, false, "Büro", "iso_a4_210x297mm", true, false},
      {"the preset taken as it is", "key Enter\nkey F1\n", true, true, "Büro", "iso_a4_210x297mm", true, false},
      {"another printer: its default paper, upright", "key Up\nkey Enter\nkey F1\n", true, true, "Werkstatt",
       "iso_a4_210x297mm", false, false},
      {"another paper and orientation", "key Enter\nkey Down\nkey Enter\nkey Up\nkey Enter\nkey F1\n", true, true,
       "Büro", "iso_a3_297x420mm", false, false},
      {"the paper list opens on the preset", "key Enter\nkey Up\nkey Enter\nkey F1\n", true, true, "Büro",
       "iso_a4_210x297mm", true, false},
      {"selection only where it is offered", "key Enter\nkey Enter\nkey Enter\ntext j\nkey Enter\n", false, true,
       "Büro", "iso_a4_210x297mm", true, true},
  };
  for (const TFormCase& c : cases) {
    SCOPED_TRACE(c.what);
    TScreen screen;
    NewScript(screen, c.script);
    const auto before = TScreen::Pixels();
    // Each case starts from Büro, A4, landscape, so a cancelled run has to hand back exactly these
    // three values, while a change of printer shows up as upright.
    TPrinterSetup choice = Cached("Büro", kA4, true);
    bool selection = false;
    EXPECT_EQ(RunPrinterSetupForm(Destinations(), choice, c.setUp, false, selection), c.confirmed);
    EXPECT_EQ(choice.destination, c.destination);
    EXPECT_EQ(choice.paper.name, c.paper);
    EXPECT_EQ(choice.landscape, c.landscape);
    EXPECT_EQ(selection, c.selection);
    EXPECT_TRUE(TScreen::Pixels() == before) << "the screen is given back";
  }
}

// More queues than the list has rows: the preset one and the file stay in it.
TEST(PrinterSetupForm, ALongListKeepsThePresetAndTheFile) {
  // With 40 entries the names run from Q0 to Q38, because the last one is renamed to the PDF
  // destination below.
  std::vector<TPrinterDestination> many(40);
  for (size_t i = 0; i < many.size(); ++i) {
    many[i].name = "Q" + std::to_string(i);
    many[i].papers = {kA4};
  }
  many.back().name = plat::kPdfFileDestination;
  for (const char* preset : {"Q33", "PDF-Datei"}) {
    SCOPED_TRACE(preset);
    TScreen screen;
    // No arrow key is sent, so the first Enter takes whatever row the list opens on. The preset
    // only comes back if it is among the rows and is the selected one.
    NewScript(screen, "key Enter\nkey F1\n");
    TPrinterSetup choice = Cached(preset, kA4, false);
    bool selection = false;
    EXPECT_TRUE(RunPrinterSetupForm(many, choice, true, true, selection));
    EXPECT_EQ(choice.destination, preset);
  }
}

// A print server's long paper list: the common sizes come first, whatever
// the server's order.
TEST(PrinterSetupForm, CommonPapersComeFirst) {
  std::vector<TPrinterDestination> dests(2);
  dests[0].name = "Q";
  // Twenty envelopes fill indexes 0 to 19, then come the borderless A4, A3 and plain A4 at 20 to
  // 22. A3 is deliberately ahead of A4, so the expected A4, A3 sequence cannot come from the
  // server's order.
  for (int i = 0; i < 20; ++i) dests[0].papers.push_back({"env_" + std::to_string(i) + "_100x200mm", 10000, 20000});
  // It has the same measurements as kA4 but another name. The check on the exact name tells the
  // two apart.
  dests[0].papers.push_back({"iso_a4_210x297mm_borderless", 21000, 29700});
  dests[0].papers.push_back(kA3);
  dests[0].papers.push_back(kA4);
  dests[0].defaultPaper = 0;
  dests[1].name = plat::kPdfFileDestination;
  dests[1].papers = {kA4};
  // Preset the first envelope; one step down is A4, two A3.
  for (const auto& [script, paper] : {std::pair{"key Enter\nkey Down\nkey Enter\nkey F1\n", "iso_a4_210x297mm"},
                                      std::pair{"key Enter\nkey Down\nkey Down\nkey Enter\nkey F1\n", "iso_a3_297x420mm"}}) {
    SCOPED_TRACE(script);
    TScreen screen;
    NewScript(screen, script);
    // The preset has to be the first envelope, since the scripts count their steps down from it.
    TPrinterSetup choice = Cached("Q", dests[0].papers[0], false);
    bool selection = false;
    EXPECT_TRUE(RunPrinterSetupForm(dests, choice, true, true, selection));
    EXPECT_EQ(choice.paper.name, paper);
  }
}

}  // namespace printer_setup_form_test
