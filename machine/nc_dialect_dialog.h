// The dialect dialog of the DIN/ISO export: the list of the 100 controller
// dialects at the left, the page of the global NC settings at the right and
// the buttons "Parameter" (the code-word form of the selected dialect), OK
// and Esc. The dialog edits a copy of block 14 and stores the copy whenever it
// closes, cancelled or not: only the answer tells the two apart.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kMsgNcDialectParameter = 2832;
constexpr int16_t kMsgNcDialectListHeading = 2833;
constexpr int16_t kMsgNcSettingsHeading = 2834;
constexpr int16_t kMsgNcNumberingForced = 3313;
constexpr int16_t kMsgNcNumberingForcedLine2 = 3314;
constexpr int16_t kMsgNcDialectTitle = 5370;
constexpr int16_t kMsgNcDialectWithoutParameters = 4988;


// Where the panel stands: the right edge of the drawing area, from y 65 to
// 342, under its title bar, which stands above it (from y 39) so that
// everything inside keeps its place.
constexpr int kNcDialectPanelWidth = 544;
constexpr int kNcDialectTitleTop = 39;
constexpr int kNcDialectPanelTop = 65;
constexpr int kNcDialectPanelBottom = 342;

// Runs the dialog; dialect receives the chosen dialect 0..99, or -1 when the
// dialog was cancelled (or closed without a dialect selected).
void ChooseNcDialect(int16_t& dialect);

// The caption of a block numbering mode 0..4; "" for any other value.
std::string GetNumberingStyleName(int16_t mode);

// Geometry of the dialog for its callers' scripts and tests: the zone rectangle
// (0 list, 1/2 one row up/down, 3 "Parameter", 4 OK, 5 cancel, 6/7 a page
// up/down, 8.. the value cells of the settings rows 1..); false for a zone that
// is not laid out.
struct TNcDialectZone {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
bool GetNcDialectZone(int zone, TNcDialectZone& box);
