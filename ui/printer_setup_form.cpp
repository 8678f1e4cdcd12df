/*
 * Runs two dialogs in a row and turns their answers into a TPrinterSetup. Destinations and papers
 * can outnumber what the popup list and the choice field hold, so two helpers first pick a shorter
 * list of indexes. The dialogs show only those, and each 1-based answer is mapped back through the
 * same index list to the caller's vectors. The old choice supplies the presets and is written only
 * after both dialogs are confirmed.
 */
#include "ui/printer_setup_form.h"

#include <algorithm>
#include <cassert>

#include "frame/messages.h"
#include "platform/files.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"

namespace {

// The destinations the popup list shows: the first ones up to its size, the
// file destination (the last one) always among them, and the preset one.
std::vector<int> ShownPrinterDestinations(const std::vector<plat::TPrinterDestination>& dests, int preset) {
  std::vector<int> shown;
  const int n = int(dests.size());
  for (int i = 0; i < n && int(shown.size()) < kPopupEntries; ++i) shown.push_back(i);
  // A full list gives up its last entry for i; if that was the file destination, it moves one
  // place forward. With 30 destinations and preset 27, the list 0..25 becomes 0..24, 29 and then
  // 0..23, 29, 27. A valid index can be absent only when the list is full, so size() - 2 stays in
  // range.
  auto keep = [&](int i) {
    if (i < 0 || i >= n || std::find(shown.begin(), shown.end(), i) != shown.end()) return;
    shown.back() = i;
    if (std::find(shown.begin(), shown.end(), n - 1) == shown.end()) shown[shown.size() - 2] = n - 1;
  };
  // The preset must come second: the other way round, the file destination would overwrite it in
  // the last place. A preset of -1 is dropped by the range check.
  keep(n - 1);
  keep(preset);
  return shown;
}

// The papers the choice field shows (at most its 11 options): the preset
// one, then the common sizes, then the others in the destination's order (a
// print server lists dozens, rare envelopes first).
std::vector<int> ShownPrinterPapers(const plat::TPrinterDestination& d, int preset) {
  static const char* const kCommonPaperPrefixes[] = {"iso_a4_", "iso_a3_", "iso_a5_", "na_letter_", "na_legal_",
                                                     "a4", "a3", "a5", "letter", "legal"};
  std::vector<int> order;
  const int n = int(d.papers.size());
  if (preset >= 0 && preset < n) order.push_back(preset);
  // The order of the prefixes ranks the papers. Borderless variants are passed over here and
  // follow with the rest below.
  for (const char* prefix : kCommonPaperPrefixes)
    for (int i = 0; i < n; ++i)
      if (plat::LowerAscii(d.papers[size_t(i)].name).rfind(prefix, 0) == 0 &&
          d.papers[size_t(i)].name.find("borderless") == std::string::npos &&
          std::find(order.begin(), order.end(), i) == order.end())
        order.push_back(i);
  for (int i = 0; i < n; ++i)
    if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
  if (order.size() > size_t(kChoiceOptions)) order.resize(size_t(kChoiceOptions));
  return order;
}

}  // namespace

bool RunPrinterSetupForm(const std::vector<plat::TPrinterDestination>& destinations, TPrinterSetup& choice,
                         bool setUp, bool noSelection, bool& selectionChosen) {
  selectionChosen = false;
  if (destinations.empty()) return false;
  // Stays -1 when choice names no listed destination; the popup then presets its first entry.
  int preset = -1;
  for (size_t i = 0; i < destinations.size(); ++i)
    if (destinations[i].name == choice.destination) preset = int(i);

  // Step 1: the printer.
  const std::vector<int> shown = ShownPrinterDestinations(destinations, preset);
  TPopupList list;
  InitPopupList(list);
  list.x = 200;
  list.y = 120;
  list.title = GetMessageLine(kPrinterSetupTitleMessage);
  for (size_t k = 0; k < shown.size(); ++k) {
    std::string caption = plat::DosFromUtf8(destinations[size_t(shown[k])].name);
    // Cut after the conversion, so the limit applies to the DOS text that is shown.
    if (caption.size() > size_t(kPopupCaptionMax)) caption.resize(size_t(kPopupCaptionMax));
    list.captions[k] = caption;
  }
  list.keyboardChoice = 1;
  list.result = 1;
  for (size_t k = 0; k < shown.size(); ++k)
    if (shown[k] == preset) list.result = int16_t(k + 1);
  ShowPopupMenu(list);
  // Catches cancel (0) and the negative results, so the index below is valid.
  if (list.result < 1 || list.result > int(shown.size())) return false;
  const plat::TPrinterDestination& dest = destinations[size_t(shown[size_t(list.result - 1)])];

  // Step 2: paper, orientation and what is printed.
  int paperPreset = dest.defaultPaper;
  if (dest.name == choice.destination)
    for (size_t i = 0; i < dest.papers.size(); ++i)
      if (dest.papers[i].name == choice.paper.name) paperPreset = int(i);
  const std::vector<int> papers = ShownPrinterPapers(dest, paperPreset);
  TInputField fields[kInputFieldEntries];
  int count = 0;
  TInputField& printer = fields[count++];
  printer.caption = GetMessageLine(kPrinterSetupPrinterMessage);
  printer.kind = 'F';
  printer.valueText = plat::DosFromUtf8(dest.name).substr(0, kInputTextMax);
  printer.width = kInputTextMax;
  // Stays -1 when the destination lists no papers: the field is then left out and choice.paper
  // ends as an empty record.
  int paperField = -1;
  if (!papers.empty()) {
    paperField = count;
    TInputField& f = fields[count++];
    f.caption = GetMessageLine(kPrinterSetupPaperMessage);
    f.kind = 'A';
    f.width = kChoiceOptionMax;
    f.lowerLimit = 1;
    f.upperLimit = float(papers.size());
    f.value = 1;
    NewFieldChoiceList(f.choiceList);
    for (size_t k = 0; k < papers.size(); ++k) {
      SetFieldChoiceOption(*f.choiceList, int(k + 1), plat::DosFromUtf8(dest.papers[size_t(papers[k])].name));
      if (papers[k] == paperPreset) f.value = float(k + 1);
    }
  }
  const int orientationField = count;
  {
    TInputField& f = fields[count++];
    f.caption = GetMessageLine(kPrinterSetupOrientationMessage);
    f.kind = 'A';
    f.width = kChoiceOptionMax;
    f.lowerLimit = 1;
    f.upperLimit = 2;
    f.value = choice.landscape && dest.name == choice.destination ? 2 : 1;
    NewFieldChoiceList(f.choiceList);
    SetFieldChoiceOption(*f.choiceList, 1, GetMessageLine(kPrinterSetupUprightMessage));
    SetFieldChoiceOption(*f.choiceList, 2, GetMessageLine(kPrinterSetupAcrossMessage));
  }
  int selectionField = -1;
  if (!setUp && !noSelection) {
    selectionField = count;
    TInputField& f = fields[count++];
    f.caption = GetMessageLine(kPrinterSetupSelectionMessage);
    f.kind = 'B';
    f.width = 1;
    f.upperLimit = 1;
    f.value = 0;
  }
  assert(count <= kInputFieldsMax);
  // Returning on 3 before the assignments below keeps choice as it was.
  if (RunInputForm(list.title, fields, uint8_t(count)) == 3) return false;

  choice.destination = dest.name;
  choice.paper = plat::TPrinterPaper{};
  if (paperField >= 0) {
    // Field values are floats, so adding 0.5 rounds to the nearest option: 3.0 gives k = 3 and
    // papers[2].
    const int k = std::clamp(int(fields[paperField].value + 0.5f), 1, int(papers.size()));
    choice.paper = dest.papers[size_t(papers[size_t(k - 1)])];
  }
  choice.landscape = fields[orientationField].value > 1.5f;
  selectionChosen = selectionField >= 0 && fields[selectionField].value >= 0.5f;
  return true;
}
