// The drilling dialog and the point of a hole; see drill_dialog.h.
#include "paths/drill_dialog.h"

#include <algorithm>
#include <cstring>

#include "cad/point_entry.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "paths/drilling_operations.h"
#include "paths/machining_values.h"
#include "paths/object_machining.h"
#include "paths/property_dialog.h"
#include "ui/prompt_line.h"
#include "view/cursor_tracking.h"

namespace {
constexpr int16_t kMsgHoleDiameterCaption = 1424;
}  // namespace

// The point passed in is the starting value of the entry. Button result 4 turns the type to 0,
// which callers test instead of a return value; the coordinates are copied back either way.
void InputPositionOrPick(const std::string& prompt, TPointRecord& point) {
  TVectorRecord p{10, point.x, point.y, 0.0f};
  AskPointByMouseOrTyped(prompt, p);
  point = TPointRecord{uint8_t(ButtonResult == 4 ? 0 : 10), p.x, p.y};
}

// The hole diameter takes form entry 0, so extra field i sits at entry i + 1. On cancel neither
// the fields nor block 35 are written.
void EditDrillParameters(const std::string& title, TDrillField* fields, int count, TDrillValues& values,
                         uint8_t& exitCode) {
  GetParamBlock(kMachiningValuesBlock, values.block, sizeof values.block);
  TMachiningValues v;
  std::memcpy(&v, values.block, sizeof v);
  values.tool = v.tool;
  values.layer = v.layer;
  TPropertyField f[kPropertyFieldsMax];
  count = std::clamp(count, 0, 3);
  f[0] = TPropertyField{GetMessageLine(kMsgHoleDiameterCaption), v.holeDiameter, 999.999f, 0};
  // The form entry takes the upper limit before the lower one, the reverse of the order in
  // TDrillField.
  for (int i = 0; i < count; ++i)
    f[i + 1] = TPropertyField{GetMessageText(fields[i].caption, -39), fields[i].value, fields[i].upper, fields[i].lower};
  ShowPeckingPrompt(title);
  RunPropertyDialog(title, "BohrungBild", 192, 63, values.tool, values.layer, f, uint8_t(count + 1), exitCode);
  ShowPromptLine(0, "", 261, 274);
  if (exitCode == kPropertyCancelled) return;
  for (int i = 0; i < count; ++i) fields[i].value = f[i + 1].value;
  v.holeDiameter = f[0].value;
  v.tool = values.tool;
  v.layer = values.layer;
  std::memcpy(values.block, &v, sizeof v);
  PutParamBlock(kMachiningValuesBlock, values.block, sizeof values.block);
  // The tool is checked after the block is stored, so a refused tool ends as a cancel while the
  // entered values remain for the next call.
  TObjectOperation op;
  op.tool = values.tool;
  if (!CheckOperationTool(op)) exitCode = kPropertyCancelled;
}
