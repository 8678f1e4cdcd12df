// The previews of profile curves in the generators' side panels.
#include "relief/operations/profile_previews.h"

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_shapes.h"
#include "ui/file_previews.h"
#include "ui/panels.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

void WriteStandardProfileToScratch(int kind, float size1, float size2) {
  WriteShapeProfileFile(kind, kRectangleRestName, size1, size2);
}

void ShowProfileCurvePreview(const std::string& name, int x1, int x2, int y1, int y2) {
  if (!FileExistsPlain(name)) return;
  if (CopyProfileFileConverting(name, "SPVERL.TMP").written >= 0) {
    // The preview paints from the origin of its clip window: the box below
    // the title strip, so that nothing lands outside the panel.
    const int ix1 = x1 + 4, iy1 = y1 + 28, ix2 = x2 - 4, iy2 = y2 - 4;
    SetClipWindow(ix1 + 1, iy1 + 1, ix2, iy2);
    DrawVectorFilePreview("SPVERL.TMP", TBox{1, 0, 0, int16_t(ix2 - ix1 - 1), int16_t(iy2 - iy1 - 1)}, -1, false);
    ClipToClientArea();
  }
  std::string title = GetFileByteSizeQuiet(name) < 2 ? std::string(" ") : name;
  CutTextToWidthFromLeft(title, x2 - x1 - 12);
  DrawTitleStrip(x1, y1, x2, title, y1 + 25);
}

void ShowStandardProfilePreview(const std::string& name, float /*size*/, int x1, int x2, int y1, int y2) {
  std::string resolved = name;
  ResolveStandardProfile(resolved, 255, kShapeBezierSteps);
  ShowProfileCurvePreview(resolved, x1, x2, y1, y2);
}
