// The settings of the hand-over of a finished job to an outside controller
// program: the target menu (the export icon's middle button), one page per
// target that sets the program to start and the data file to write, and the
// WinPC-NC install path recorded in the registry. Everything lives in block
// 14 (TNcSettings: HandoverTarget, LastNcFile, the five program paths,
// IselNcpFeed); the hand-over itself runs on the export side.
#pragma once

#include <cstdint>
#include <string>

#include "machine/nc_settings.h"
#include "ui/popup_list.h"

// Targets, the value of HandoverTarget.
enum THandoverTarget : int16_t {
  kHandoverAuto = 0,
  kHandoverIselNcp = 1,
  kHandoverGPilote = 2,
  kHandoverIselRemote = 3,
  kHandoverWinPcNcDin = 4,
  kHandoverWinPcNcHpgl = 5,
  kHandoverBeamicon = 6,
};
constexpr int kHandoverTargetCount = 7;

constexpr int16_t kMsgHandoverMenuTitle = 3116;
constexpr int16_t kMsgHandoverFeed = 3005;
// Entry states of the pages: a file that exists, one that does not; the
// marked target of the menu.
constexpr uint8_t kHandoverFound = 17;
constexpr uint8_t kHandoverMissing = 19;
constexpr uint8_t kHandoverMarked = 2;
// The mark before a path that exists (character 136 of the menu font).
constexpr char kHandoverFoundMark = '\x88';
constexpr const char* kWinPcNcDataName = "WINPCNC.TMP";
constexpr const char* kWinPcNcRegistryKey = "Software\\BLSoft\\WinPC-NC";
constexpr const char* kWinPcNcRegistryValue = "EXEPath";

// The menu caption of a target (0-6; "" otherwise).
std::string GetHandoverTargetCaption(int target);
// The program path of a target in the record (targets 4 and 5 share one;
// "" for 0 and unknown targets).
std::string GetHandoverProgramPath(const TNcSettings& settings, int target);

// The target menu with all seven targets, the current one marked. A choice
// stores HandoverTarget; targets 1-6 then open their page.
void RunAutoExportMenu();
// The menu's popup as it is shown, at the last mouse position, 32 pixels higher.
void BuildAutoExportMenu(TPopupList& list, const TNcSettings& settings);

// The path pages.
void EditIselNcpPaths();
void EditGPilotePaths();
void EditIselRemotePaths();
void EditWinPcNcPaths();
void EditBeamiconPaths();

// The entries of a page as it shows them (entry 1 the program, 2 the data
// file, 3 the feed or "Pfad löschen" where the page has one): captions and
// states.
struct THandoverPageLines {
  std::string captions[3];
  uint8_t states[3] = {1, 1, 1};
  int count = 2;
};
THandoverPageLines BuildHandoverPageLines(const TNcSettings& settings, int target);
// A page's popup as it is shown, at the last mouse position, 32 pixels higher.
void BuildHandoverPage(TPopupList& list, const TNcSettings& settings, int target);

// When the WinPC-NC program exists, the data file becomes its folder +
// "WINPCNC.TMP"; otherwise the user is asked whether to look for it, and a
// yes takes the registry's install path when it names an existing file.
// Changes the record only; the page stores it.
void FindWinPcNcPaths(TNcSettings& settings);
// The program path WinPC-NC records in the registry; "" when there is none.
std::string ReadWinPcNcInstallPath();
