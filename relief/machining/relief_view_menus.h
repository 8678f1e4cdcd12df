// The menus through which the user looks at a relief rather than changes
// it: the render menu (1781), the volume view with its dialog (1203) and
// with defaults (1204), their view and render menus, the path preview of
// other modules and the fixed-setting render of the current relief.
//
// Rendering reads "RELAR0.BAK" and writes its picture over "RELAR0.TMR", so
// the render menu moves the relief to its backup first and puts it back
// when it ends. The volume views keep the relief that was current before
// them aside as "RELAR00.BAK" for their whole run and rename it back when
// they end. A picture ("ProjAnsicht"), a simulated block or the slope
// contour's slope relief left in "RELAR0.TMR" by a crash is found by
// RecoverReliefKeptAside, which the program start and the relief module's
// entry call.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kVolumeKeptReliefName = "RELAR00.BAK";

void RunRenderMenu();
void RunVolumeViewCommand();
void RunVolumeRenderCommand();
// Simulation of a path file over the drawing's extents; rendered when
// render is set. resolution 0 (finest) to 5 (coarsest) sets the cell size;
// any other value takes the volume view's setting.
void RunPathFileVolumePreview(const std::string& pathFile, bool render, int16_t resolution = -1);
// The current relief moved to its backup and rendered with fixed settings.
void RenderCurrentReliefPicture();

// The volume view dialog on limits and resolution kind; true on OK.
bool RunVolumeViewDialog(int16_t& limits, int16_t& kind);

// When "RELAR0.TMR" holds a rendered picture or a simulated block, the
// relief kept aside ("RELAR00.BAK", else "RELAR0.BAK") is put back; when it
// holds a slope relief or a slice of the milling in slices (or a slice
// stands as the backup while it is cut to its material), the relief they
// parked ("RELAR2.TMR"). The user is told once (message 5631); true when it
// was put back.
bool RecoverReliefKeptAside();
