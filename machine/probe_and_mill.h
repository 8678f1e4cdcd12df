// The probe-and-mill menu of the LANG MCG (machine menu command 3228): set
// up the probing, teach the clamping device with the probe, probe the
// workpiece and mill the engraving projected onto it, mill the stored
// projection again with a depth offset, save it as a drawing.
//
// The last projection is kept in "MaschPro.TMP": a description of exactly
// 104 characters, then the projected job's 13-byte records (from record 8
// on). The description:
//   "LANG MCG tasten & fräsen" CR LF "Projektion erstellt " date and time
//   CR LF "*" engraving offset (8 wide, 3 decimals), blanks to 104.
// The file is replaced only after a whole probe-and-mill run; a file shorter
// than 104 bytes counts as absent. During the menu the probe is tool 99,
// whose length is the probe length of the probing settings.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_job.h"
#include "machine/machine_settings.h"
#include "ui/popup_list.h"

constexpr const char* kStoredProjectionFile = "MaschPro.TMP";
constexpr int kProjectionDescriptionBytes = 104;
constexpr int16_t kProbeTool = 99;

constexpr const char* kNoProbeLengthText = "Bitte zuerst Tasterl\x84nge eingeben!";
constexpr const char* kNoProjectionYetText = "Bitte zuerst Oberfl\x84" "che digitalisieren!";
constexpr const char* kNoProjectionDataText = "Keine Projektionsdaten vorhanden!";
// The help entry's document is not in the program folder (its name follows).
constexpr int16_t kMsgProbeMillDocumentMissing = 5041;

// Messages of the settings form (3085 is the sensor height elsewhere: the
// probe length has its own number).
constexpr int16_t kMsgProfileCentreX = 3080;
constexpr int16_t kMsgProfileCentreY = 3081;
constexpr int16_t kMsgProbeResolution = 3082;
constexpr int16_t kMsgProbeMinTravel = 3083;
constexpr int16_t kMsgProbeMaxTravel = 3084;
constexpr int16_t kMsgProbeAndMillTitle = 3086;
constexpr int16_t kMsgProbeLength = 6640;

// The description for an engraving offset (date and time as given).
std::string BuildProjectionDescription(const std::string& dateTime, float offset);
// The display form: trailing blanks cut, line feeds dropped, CR as " / ",
// "*" as "EintOffs=".
std::string FormatProjectionDescription(const std::string& description);
// The engraving offset of the 8 characters after the first "*" (leading
// blanks skipped); 0 when they are no number.
float ReadFormattedDescription(const std::string& description);
// The first 104 characters of "MaschPro.TMP"; empty when it is missing or
// shorter.
std::string ReadProjectionDescription();

// The probe as tool 99: false (and the message) when no probe length is set.
bool UseProbeAsTool99(TMachineRecord& machine);

// The stored projection as a drawing file, written as the drawing writer
// exports a vector file: the records, then the current settings, tools and
// frame; the description (at most 50 characters) as the first note line.
bool WriteProjectionDrawing(const std::string& target, const std::string& description);

// The menu's list: seven entries, and the help entry 8 when offered (a
// writer program was found to open the menu's document "AbtFraes.DOC").
void BuildProbeAndMillMenu(TPopupList& list, std::string (&help)[kPopupHelpLines], bool helpOffered);

void RunProbeAndMillMenu(TMachineRecord& machine, TMachineJob& job);
