// The hand-over settings: target menu, path pages and the registry lookup.
#include "machine/nc_handover_settings.h"

#include <charconv>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "platform/registry_file.h"
#include "ui/file_dialogs.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"

namespace {

// Limit passed with each path read from or written to the settings here; the path from the
// registry is cut to it too.
constexpr int kPathMax = 255;
constexpr int kOwnExtensionDialogKind = 10;
constexpr int kOpenMode = 0;
constexpr int kSaveMode = 1;

struct TTargetRow {
  const char* caption;
  const char* pageTitle;
  const char* dataExtension;
};

// Indexed directly by the HandoverTarget value, so the rows must stay in the order of
// THandoverTarget. Row 0 needs no title or extension because target 0 has no page.
const TTargetRow kTargets[kHandoverTargetCount] = {
    {"Auto - Export", "", ""},
    {"isel - Editask", "isel - ncp - Export", ".NCP"},
    {"Charlyrobot GPilote", "GPilote - Export", ".ISO"},
    {"isel - REMOTE", "isel - REMOTE - Export", ".NCP"},
    {"WinPC-NC + DIN/ISO", "WinPC-NC - Export", ".TMP"},
    {"WinPC-NC + HPGL", "WinPC-NC - Export", ".TMP"},
    {"BEAMICON", "BEAMICON - Export", ".TXT"},
};

// Returns a pointer into s itself, so writing through it changes the record and it lives only as
// long as s. The nullptr for target 0 and unknown numbers is how RunHandoverPage and
// GetHandoverProgramPath tell that there is no program.
uint8_t* ProgramField(TNcSettings& s, int target) {
  switch (target) {
    case kHandoverIselNcp: return s.IselNcpProgramPath;
    case kHandoverGPilote: return s.GPiloteProgramPath;
    case kHandoverIselRemote: return s.IselRemoteProgramPath;
    case kHandoverWinPcNcDin:
    case kHandoverWinPcNcHpgl: return s.WinPcNcProgramPath;
    case kHandoverBeamicon: return s.BeamiconProgramPath;
    default: return nullptr;
  }
}

std::string FolderOf(const std::string& path) {
  std::string folder;
  GetFileNamePart(path, 'D', folder);
  return folder;
}

// Tests the folder, not the file: the data file is still to be written and need not exist yet.
bool DataFolderExists(const std::string& dataFile) {
  if (dataFile.empty()) return false;
  const std::string folder = FolderOf(dataFile);
  return !folder.empty() && TestFolderExists(folder);
}

bool IsWinPcNc(int target) { return target == kHandoverWinPcNcDin || target == kHandoverWinPcNcHpgl; }

std::string FeedText(float feed) {
  char text[32];
  // Three fixed decimals with a point whatever the locale: 1.5 becomes "1.500". A number too long
  // for the buffer, such as 1e30 with its 35 characters, ends in the "0.000" fallback.
  const auto r = std::to_chars(text, text + sizeof text, double(feed), std::chars_format::fixed, 3);
  return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("0.000");
}

// "Pfad löschen" in the DOS code page.
const std::string kClearPaths = "Pfad l\x94schen";

// The page of one target: entries rebuilt each time it is shown.
void RunHandoverPage(int target) {
  // The page works on its own copy of the settings; a change is kept only once StoreNcSettings(s)
  // has run.
  TNcSettings s;
  LoadNcSettings(s);
  if (IsWinPcNc(target)) FindWinPcNcPaths(s);
  uint8_t* program = ProgramField(s, target);
  if (program == nullptr) return;
  const TTargetRow& row = kTargets[target];
  for (;;) {
    TPopupList list;
    BuildHandoverPage(list, s, target);
    ShowPopupMenu(list);
    if (list.result == 1) {
      const std::string current = ReadNcString(program, kPathMax);
      std::string name;
      RunFileDialog(FolderOf(current), ".EXE", kOwnExtensionDialogKind, name, kOpenMode);
      if (name.empty()) continue;
      // The WinPC-NC page refuses a program that does not exist and keeps the old path. The other
      // pages take the name into s, where the rebuilt page shows it as missing, but do not store
      // it at this point.
      const bool exists = TestPlainFileExists(name);
      if (IsWinPcNc(target)) {
        if (!exists) continue;
        WriteNcString(program, kPathMax, name);
        StoreNcSettings(s);
      } else {
        WriteNcString(program, kPathMax, name);
        if (exists) StoreNcSettings(s);
      }
    } else if (list.result == 2) {
      // One LastNcFile serves all targets, so a data file chosen on this page shows on the others
      // as well.
      const std::string current = ReadNcString(s.LastNcFile, kPathMax);
      std::string name;
      // The dialog gets the current folder only while that folder exists, otherwise an empty one.
      RunFileDialog(DataFolderExists(current) ? FolderOf(current) : "", row.dataExtension, kOwnExtensionDialogKind,
                    name, kSaveMode);
      // A cancelled dialog keeps the data file the page had.
      if (name.empty()) continue;
      WriteNcString(s.LastNcFile, kPathMax, name);
      StoreNcSettings(s);
    } else if (list.result == 3 && target == kHandoverIselNcp) {
      // The popup edits a copy, so exit code 3 can drop the new value without touching the record.
      float feed = s.IselNcpFeed;
      uint8_t exitCode = 0;
      const std::string caption = GetMessageText(kMsgHandoverFeed, 8) + " m/min";
      // MouseY 320 gives 320 / 16 - 2 = 18, and 18 * 16 = 288 is the same 32 less that
      // BuildHandoverPage takes off for its own y.
      RunSpinValuePopup(caption, MouseX / 8, MouseY / 16 - 2, false, feed, 0.1f, 20.0f, 0.5f, 3, exitCode);
      if (exitCode != 3) {
        s.IselNcpFeed = feed;
        StoreNcSettings(s);
      }
    } else if (list.result == 3 && IsWinPcNc(target)) {
      // Entry 3 clears paths here but sets the feed on the isel page, hence the target test in
      // both branches. The emptied paths are only in s until the page is left.
      WriteNcString(program, kPathMax, "");
      WriteNcString(s.LastNcFile, kPathMax, "");
    } else {
      // Any other result leaves the page, including 3 on a page that has no third entry.
      break;
    }
  }
  // Stores what FindWinPcNcPaths filled in before the loop and what entry 3 cleared, since neither
  // stores anything itself.
  if (IsWinPcNc(target)) StoreNcSettings(s);
}

}  // namespace

std::string GetHandoverTargetCaption(int target) {
  if (target < 0 || target >= kHandoverTargetCount) return std::string();
  return kTargets[target].caption;
}

std::string GetHandoverProgramPath(const TNcSettings& settings, int target) {
  // The cast only lets ProgramField serve both uses; the field is just read here.
  const uint8_t* field = ProgramField(const_cast<TNcSettings&>(settings), target);
  return field == nullptr ? std::string() : ReadNcString(field, kPathMax);
}

THandoverPageLines BuildHandoverPageLines(const TNcSettings& s, int target) {
  THandoverPageLines lines;
  const std::string program = GetHandoverProgramPath(s, target);
  if (!program.empty() && TestPlainFileExists(program)) {
    // The mark takes the place of the "Program: " label, so a found path and a missing one differ
    // in text as well as in state.
    lines.captions[0] = std::string(1, kHandoverFoundMark) + program;
    lines.states[0] = kHandoverFound;
  } else {
    lines.captions[0] = "Program: " + program;
    lines.states[0] = kHandoverMissing;
  }
  const std::string data = ReadNcString(s.LastNcFile, kPathMax);
  if (DataFolderExists(data)) {
    lines.captions[1] = std::string(1, kHandoverFoundMark) + data;
    lines.states[1] = kHandoverFound;
  } else {
    lines.captions[1] = "Data: " + data;
    lines.states[1] = kHandoverMissing;
  }
  // Targets without a third entry keep the count of 2 and the third line stays empty.
  if (target == kHandoverIselNcp) {
    lines.captions[2] = GetMessageText(kMsgHandoverFeed, 8) + " = " + FeedText(s.IselNcpFeed) + " m/min";
    lines.count = 3;
  } else if (IsWinPcNc(target)) {
    lines.captions[2] = kClearPaths;
    lines.count = 3;
  }
  return lines;
}

void BuildHandoverPage(TPopupList& list, const TNcSettings& s, int target) {
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  // Checked before kTargets is indexed; an unknown target gives a popup without title or entries.
  if (target < 0 || target >= kHandoverTargetCount) return;
  list.title = kTargets[target].pageTitle;
  const THandoverPageLines lines = BuildHandoverPageLines(s, target);
  for (int i = 0; i < lines.count; ++i) {
    // Cuts only the text shown; the path in the record keeps its full length.
    list.captions[i] = lines.captions[i].substr(0, kPopupCaptionMax);
    list.states[i] = lines.states[i];
  }
}

void BuildAutoExportMenu(TPopupList& list, const TNcSettings& s) {
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - 32);
  list.title = GetMessageText(kMsgHandoverMenuTitle, -39);
  for (int i = 0; i < kHandoverTargetCount; ++i) {
    list.captions[i] = kTargets[i].caption;
    // The other entries keep the state InitPopupList gave them. A HandoverTarget outside 0 to 6
    // marks none.
    if (i == s.HandoverTarget) list.states[i] = kHandoverMarked;
  }
}

void RunAutoExportMenu() {
  TNcSettings s;
  LoadNcSettings(s);
  TPopupList list;
  BuildAutoExportMenu(list, s);
  ShowPopupMenu(list);
  // Results count from 1 and targets from 0, so result 5 is target 4. Anything outside 1 to 7
  // leaves the stored target alone.
  if (list.result < 1 || list.result > kHandoverTargetCount) return;
  s.HandoverTarget = int16_t(list.result - 1);
  // Must come before the page opens: the page loads its own copy and stores it whole, so a target
  // not yet stored would be overwritten with the old one.
  StoreNcSettings(s);
  switch (s.HandoverTarget) {
    case kHandoverIselNcp: EditIselNcpPaths(); break;
    case kHandoverGPilote: EditGPilotePaths(); break;
    case kHandoverIselRemote: EditIselRemotePaths(); break;
    case kHandoverWinPcNcDin:
    case kHandoverWinPcNcHpgl: EditWinPcNcPaths(); break;
    case kHandoverBeamicon: EditBeamiconPaths(); break;
    default: break;
  }
}

void EditIselNcpPaths() { RunHandoverPage(kHandoverIselNcp); }
void EditGPilotePaths() { RunHandoverPage(kHandoverGPilote); }
void EditIselRemotePaths() { RunHandoverPage(kHandoverIselRemote); }
// Both WinPC-NC targets share the program and the page.
void EditWinPcNcPaths() { RunHandoverPage(kHandoverWinPcNcDin); }
void EditBeamiconPaths() { RunHandoverPage(kHandoverBeamicon); }

void FindWinPcNcPaths(TNcSettings& s) {
  const std::string program = ReadNcString(s.WinPcNcProgramPath, kPathMax);
  if (!program.empty() && TestPlainFileExists(program)) {
    // Runs each time the page opens with an existing program, so a data file chosen earlier gives
    // way to this one. The name is joined without a separator, which relies on FolderOf ending in
    // a backslash.
    WriteNcString(s.LastNcFile, kPathMax, FolderOf(program) + kWinPcNcDataName);
    return;
  }
  // Any answer but 1 leaves both paths as they are.
  if (AskYesNo("WinPC-NC - Pfad suchen J/N?") != 1) return;
  const std::string found = ReadWinPcNcInstallPath();
  // A recorded path whose file is gone changes nothing either, so program and data file are set
  // together or not at all.
  if (found.empty() || !TestPlainFileExists(found)) return;
  WriteNcString(s.WinPcNcProgramPath, kPathMax, found);
  WriteNcString(s.LastNcFile, kPathMax, FolderOf(found) + kWinPcNcDataName);
}

std::string ReadWinPcNcInstallPath() {
  std::string path;
  if (!plat::ReadRegistryString(plat::kCurrentUserHive, kWinPcNcRegistryKey, kWinPcNcRegistryValue, path)) return "";
  // A longer path loses its end here; FindWinPcNcPaths then still tests that the file exists.
  return path.substr(0, kPathMax);
}
