// The text lines of the text job in the view.
#include "view/text_line_view.h"

#include <cstring>

#include "frame/text_records.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/text_job.h"
#include "view/view_transform.h"

void DrawTextLinesOfVisibleLayers() {
  VisitTextLines([](uint8_t* line) {
    TTextParams params;
    memcpy(&params, line, sizeof params);
    if (IsTextLineEmptyOrInvalid(params)) return false;  // the first invalid line ends the job
    const uint16_t layer = TextLineLayer(line);
    if (layer > kMaxLayerNumber || !LayerVisible[layer]) return true;
    TTextPlacement placement{};
    if (!PlaceTextLineHook(TextJobHead, params, placement)) return true;
    const auto& corners = placement.corners;
    SetDrawColorAndMode(plat::kRopCopy, MapLayerToColorIndex(layer));
    MoveToWorldPoint(corners[3][0], corners[3][1]);
    for (const auto& c : corners) LineToWorldPoint(c[0], c[1]);
    return true;
  });
}
