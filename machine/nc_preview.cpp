// The screen preview of the NC writer and the silent default.
#include "machine/nc_preview.h"

#include "frame/window_draw.h"
#include "view/view_transform.h"

TNcPreview NcSilentPreview() {
  return TNcPreview{[] {}, [](float, float) {}, [](float, float) {}, [](float, float) {}, [](float, float) {}};
}

TNcPreview NcPreview = NcSilentPreview();

TNcPreview NcScreenPreview() {
  TNcPreview p;
  p.Begin = [] { SetDrawColorAndMode(13, 13); };
  p.MoveTo = MoveToWorldPoint;
  p.LineTo = LineToWorldPoint;
  p.ArcEnd = [](float x, float y) {
    DrawSquareMark(1, x, y);
    MoveToWorldPoint(x, y);
  };
  p.SisterTool = [](float x, float y) {
    SetDrawColorAndMode(13, 14);
    DrawPointMarker(6, x, y);
    SetDrawColorAndMode(13, 13);
    MoveToWorldPoint(x, y);
  };
  return p;
}
