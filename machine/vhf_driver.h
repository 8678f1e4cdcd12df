// The vhf controller of machine type 4 ("vhf cnc750"): an HPGL-style
// command language of absolute moves in motor steps, speeds in micrometres
// per second, arcs about a centre, spindle, tool and output commands, each
// ended by ";". Over the port, or into "MKontr_vhf.DAT" when the port is 0.
// Before its first run the controller gets the set-up file "VHF.DEV" from
// the program folder (comments in braces, blanks and line ends dropped);
// without it the operator chooses at the open whether to go on with the
// controller's own settings.
// Feed moves of one Z level go through the arc-fitting buffer and leave as
// "AA" arcs where they lie on a circle; every command that is not a move,
// and the close, empty the buffer first.
//
// A serial failure becomes MachineStatus 3 + 256 x (SerialStatus and 127);
// nothing more is sent until the next open. Only after the operator's Esc
// in a held wait on a line with a handshake (XON/XOFF, CTS or DSR) the
// driver still sends the rest of the command in hand and VhfStopSequence,
// once the line takes them (nothing more of the job).
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_driver.h"

constexpr const char* kVhfExportFile = "MKontr_vhf.DAT";
constexpr const char* kVhfSetupFile = "VHF.DEV";
constexpr int16_t kMsgVhfSetupFileMissing = 5910;
constexpr int16_t kMsgVhfSetupKeepsSettings = 7551;
constexpr int16_t kMsgVhfStartWithoutSetup = 7552;

// The set-up file goes out at the next open while this is set; true at
// program start, set by the type menu's vhf entry and the settings file
// menu, cleared once the file (or the export file's line) went out.
extern bool VhfInitPending;

TMachineDriver& VhfDriver();

// What the driver sends after an operator stop: a rapid lift to Z 0 and
// the spindle off ("VS-" rapid speed ";ZA0;RM0;").
std::string VhfStopSequence(const TMachineRecord& r);

// The question at an open over the port while the set-up file is due and
// missing: the file named, the controller keeps its own settings, start
// anyway? No stops the open (MachineStatus 11, nothing sent).
std::string VhfSetupMissingText();

// The type menu's note on setting up the vhf controller: one OK box.
void ShowVhfSetupNote();
// The text of that note, at most 1023 characters.
std::string VhfSetupNoteText();

// The bytes of the set-up file that go to the controller: comments ({ to
// the next }, CR or LF), blanks, CR and LF dropped. inComment carries over
// between blocks.
std::string VhfSetupBytes(const std::string& block, bool& inComment);
