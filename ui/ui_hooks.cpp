// The hook through which the forms and tool lists reach the tool sketch.
#include "ui/ui_hooks.h"

#include "ui/panels.h"

void (*DrawToolProfileHook)(int, int, int, int, const TToolRecord&) = [](int x1, int y1, int x2, int y2,
                                                                          const TToolRecord&) {
  DrawWhiteField(x1, y1, x2, y2, 0);
};
