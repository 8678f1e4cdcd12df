// The text and sign window (command 1318): a step panel that leads through a
// plate job: background, layout limits, tool, guide lines, texts, milling
// trace and output. The stage shows which steps come next.
#pragma once

#include <cstdint>
#include <string>

// The stage kept between runs: 0 layout, 1 text, 2 output.
extern uint8_t TextSignStage;

// The stage and step flags of one run, and what an entry does to them.
struct TTextSignSteps {
  uint8_t stage = 0;
  uint8_t flags = 0;  // bit 0 background or limits, bit 1 tool
};
void SetTextSignStepFlag(TTextSignSteps& steps, uint8_t bit);
// After the entry (1..9) has run; backgroundLoaded tells whether entry 1
// loaded a picture.
void ApplyTextSignEntry(TTextSignSteps& steps, int entry, bool backgroundLoaded);
// The state byte of entry 1..9 at the stage.
uint8_t TextSignEntryState(uint8_t stage, int entry);

// The background picture loader with its display form (a confirmed ramp
// kept in block 3) belongs to the relief background; set by app/ at start,
// null: nothing is loaded or drawn.
extern bool (*LoadBackgroundPictureHook)();
// The extent of the loaded background picture (x1, y1, x2, y2); false when
// there is none. Set by app/ at start; null: none.
extern bool (*ReadBackgroundExtentHook)(double& x1, double& y1, double& x2, double& y2);
// Loads the background picture for the window (false: none loaded, nothing
// drawn), shows it with its display form (a confirmed ramp value is stored
// in block 3), offers its extent as the layout area.
bool LoadBackgroundForTextWindow();
// The picture's extent (more than 1 mm each way) as the layout area, when
// the user agrees.
void TakeBackgroundAsLayoutArea();
bool IsBackgroundExtentUsable(double width, double height);

void ShowTextSignHelp();
void SaveNavigationFlag();
void RestoreNavigationFlag();
void RunTextSignWindow();
