// The tool table and tool records carried by path files.
//
// Sections: the table; checks; tools in vector files; dialogs (the table
// editor, the tools of a file, the tool chosen for a whole file); pictures.
#include "paths/tool_table.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "model/geometry_2d.h"
#include "ui/prompt_line.h"
#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/tool_header_records.h"
#include "ui/input_form.h"
#include "ui/ui_hooks.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace {

// Manages tool records in two homes: the table, a parameter block read and written whole, and
// vector files, where a tool is a run of eight header records from kRecTool1 to kRecTool8. Table
// access goes through CopyToolTable and StoreToolTable, so an edit takes effect once the copy is
// stored. For files, a scan collects the tools with their record positions, a dialog changes them,
// and the eight records are written back at those positions while the slot stays open. Between
// these stand checks that refuse incomplete values, repairs that replace values out of range, and
// the texts that report both.
bool IsToolPlace(int32_t n) { return n >= 0 && n < kToolCount; }

std::vector<TToolRecord> CopyToolTable() {
  std::vector<TToolRecord> table(kToolCount);
  // The size is passed as 16 bits, here and when storing, so kToolTableBytes must not exceed
  // 65535.
  GetParamBlock(kToolTableBlock, table.data(), uint16_t(kToolTableBytes));
  return table;
}

void StoreToolTable(const std::vector<TToolRecord>& table) {
  PutParamBlock(kToolTableBlock, table.data(), uint16_t(kToolTableBytes));
}

void SetToolName(TToolRecord& tool, const std::string& name) { SetToolNameText(tool, name); }
std::string ToolName(const TToolRecord& tool) { return ToolNameText(tool); }

// Reads just the first tool of the slot, block by block, and stops at its kRecTool8. Fields whose
// records are absent keep what the caller put in, so the caller sets defaults first.
void ApplyToolRecordsOfSlot(int slot, TToolRecord& tool) {
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  bool done = false;
  while (!done) {
    int32_t count = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, count);
    const TVectorRecord* records = reinterpret_cast<const TVectorRecord*>(buffer.bytes.data());
    for (int32_t i = 0; i < count && !done; ++i) {
      if (records[i].type < kRecTool1 || records[i].type > kRecTool8) continue;
      ReadToolHeaderRecord(records[i], tool);
      done = records[i].type == kRecTool8;
    }
    // A block that is not full marks the end of the file. When the length is an exact multiple of
    // the block size, one further read returns 0 and ends the loop.
    if (count < kSlotBlockRecords) break;
  }
  AllocRecordBuffer(1, buffer, 0);
}

}  // namespace

std::string ToolNameText(const TToolRecord& tool) {
  // The first byte is the length and the text starts at the second: 3, 'A', 'B', 'C' gives "ABC".
  // A length byte above kToolNameMax is cut, so the copy stays within the field.
  const size_t length = std::min<size_t>(tool.name[0], kToolNameMax);
  return std::string(reinterpret_cast<const char*>(&tool.name[1]), length);
}

void SetToolNameText(TToolRecord& tool, const std::string& name) {
  const size_t length = std::min<size_t>(name.size(), kToolNameMax);
  // Clearing first removes the rest of a longer old name: "XY" written over "ABCDE" leaves 2, 'X',
  // 'Y' and zeros. Names longer than kToolNameMax are cut.
  std::memset(tool.name, 0, sizeof tool.name);
  tool.name[0] = uint8_t(length);
  std::memcpy(&tool.name[1], name.data(), length);
}

uint32_t ToolColourToRgb(int32_t colourNumber) { return GetColorNumberRgb(colourNumber); }

// --- the table ---------------------------------------------------------------------

void ReadToolRecord(TToolRecord& tool, int32_t n) {
  // A place outside the table yields the defaults with colour 0, so the caller gets a filled
  // record in either case.
  if (!IsToolPlace(n)) {
    SetToolRecordDefaults(tool, 0);
    return;
  }
  // Copies the whole table to return one record; a loop over many places should take a single
  // CopyToolTable instead, as HasDefinedTools does.
  tool = CopyToolTable()[size_t(n)];
}

void WriteToolRecord(const TToolRecord& tool, int32_t n) {
  // A place outside the table is dropped without a message. Otherwise the table is read, changed
  // in one place and stored whole, so a table copy taken earlier and stored later would undo this
  // write.
  if (!IsToolPlace(n)) return;
  std::vector<TToolRecord> table = CopyToolTable();
  table[size_t(n)] = tool;
  StoreToolTable(table);
}

void ResetFirstToolRecords() {
  std::vector<TToolRecord> table = CopyToolTable();
  // Places from 50 up keep their tools. Each reset place gets the colour belonging to its own
  // number.
  for (int i = 0; i < 50; ++i) SetToolRecordDefaults(table[size_t(i)], MapLayerToColorIndex(i));
  StoreToolTable(table);
}

bool HasDefinedTools(int16_t n) {
  const std::vector<TToolRecord> table = CopyToolTable();
  // n is included: 3 looks at places 0 to 3. A negative n looks at none and returns false.
  for (int i = 0; i <= n && i < kToolCount; ++i)
    if (!IsEmptyToolRecord(table[size_t(i)])) return true;
  return false;
}

// --- checks --------------------------------------------------------------------------

uint8_t CheckToolValues(const TToolRecord& tool, uint8_t bits) {
  uint8_t failed = 0;
  // Written as "not greater than" so that NaN fails too; a plain "<= 0" would let it through.
  if (!(tool.plungeDepth > 0.0f)) failed |= kToolCheckPlunge;
  // One radius is enough: tip 0 with ball 1.5 passes, and the bit is set when neither is positive.
  if (!(tool.tipRadius > 0.0f) && !(tool.ballRadius > 0.0f)) failed |= kToolCheckRadius;
  if (!(tool.feedXY > 0.0f)) failed |= kToolCheckFeedXY;
  if (!(tool.feedZ > 0.0f)) failed |= kToolCheckFeedZ;
  if (tool.changeStation == 0) failed |= kToolCheckStation;
  // All values are tested, then failures the caller did not ask about are masked out.
  return failed & bits;
}

bool AreToolValuesComplete(const TToolRecord& tool) { return CheckToolValues(tool, kToolCheckAll) == 0; }

bool ConfirmToolValues(const TToolRecord& tool, uint8_t bits) {
  const uint8_t failed = CheckToolValues(tool, bits);
  if (failed == 0) return true;
  // One message is shown even if several values fail, in the order plunge, radius, feeds. This
  // first number remains when the station is the sole failure; a tool lacking both plunge depth
  // and station shows 1031.
  int16_t message = 1034;
  if (failed & kToolCheckPlunge)
    message = 1031;
  else if (failed & kToolCheckRadius)
    message = 1032;
  else if (failed & (kToolCheckFeedXY | kToolCheckFeedZ))
    message = 1033;
  ShowTitledMessage(GetMessageText(message, -39));
  return false;
}

std::string DescribeRefusedTool(int place, uint8_t failed) {
  constexpr int16_t kToolWord = 824;
  constexpr int16_t kNoStation = 5483, kNoFeed = 5484, kNoDepthNorRadius = 5485, kThenEnter = 5486;
  std::string rules;
  const auto add = [&rules](int16_t message) { rules += "\r\n" + GetMessageText(message, -39); };
  if (failed & kToolCheckStation) add(kNoStation);
  if (failed & (kToolCheckFeedXY | kToolCheckFeedZ)) add(kNoFeed);
  // Depth and radius make a line when both are missing. If just one of them failed and nothing
  // else did, no rule is added and the result is the empty string.
  if ((failed & kToolCheckPlunge) && (failed & kToolCheckRadius)) add(kNoDepthNorRadius);
  if (rules.empty()) return "";
  // Trailing blanks are removed from the word so that exactly one stands before the number: place
  // 7 reads as the word, a blank and "7:", with the rules on the lines below.
  std::string head = GetMessageText(kToolWord, -39);
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return head + " " + std::to_string(place) + ":" + rules + "\r\n" + GetMessageText(kThenEnter, -39);
}

bool IsEmptyToolRecord(const TToolRecord& tool) {
  // The colour is not compared, so a place that differs just in colour still counts as empty.
  // Comparing floats exactly works because 0, 0.5, 1 and 2 have exact binary forms.
  return tool.name[0] == 0 && tool.plungeDepth == 0.0f && tool.clearanceHeight == 0.5f && tool.tipRadius == 0.0f &&
         tool.angle == 0.0f && tool.ballRadius == 0.0f && tool.shankRadius == 2.0f && tool.feedXY == 2.0f &&
         tool.feedZ == 1.0f && tool.spindleSpeed == 0.0f && tool.toolLifePath == 0.0f && tool.changeStation == 0 &&
         tool.extra[1] == 0.0f && tool.extra[2] == 0.0f && tool.extra[3] == 0.0f;
}

uint16_t RepairToolRecordValues(TToolRecord& tool) {
  // The defaults are made with the tool's own colour, which is itself neither checked nor
  // replaced.
  TToolRecord defaults = tool;
  SetToolRecordDefaults(defaults, tool.colorNumber);
  uint16_t replaced = 0;
  // By value: the record is packed, its floats may lie unaligned.
  auto keepWithin = [&replaced](float v, float low, float high, float fallback, uint16_t bit) {
    // The limits are included, and a value outside them becomes the default, not the nearest
    // limit: an angle of 90 stays, 90.5 is replaced and sets its bit. NaN fails both comparisons
    // and is replaced as well.
    if (v >= low && v <= high) return v;
    replaced |= bit;
    return fallback;
  };
  // Just the length byte is cut, so the name keeps its characters up to the limit and does not
  // fall back to the default.
  if (tool.name[0] > kToolNameMax) {
    tool.name[0] = kToolNameMax;
    replaced |= kToolValueName;
  }
  tool.plungeDepth = keepWithin(tool.plungeDepth, 0.0f, 1000.0f, defaults.plungeDepth, kToolValuePlunge);
  tool.clearanceHeight =
      keepWithin(tool.clearanceHeight, 0.0f, 1000.0f, defaults.clearanceHeight, kToolValueClearance);
  tool.tipRadius = keepWithin(tool.tipRadius, 0.0f, 1000.0f, defaults.tipRadius, kToolValueTip);
  tool.angle = keepWithin(tool.angle, 0.0f, 90.0f, defaults.angle, kToolValueAngle);
  tool.ballRadius = keepWithin(tool.ballRadius, 0.0f, 1000.0f, defaults.ballRadius, kToolValueBall);
  tool.shankRadius = keepWithin(tool.shankRadius, 0.0f, 1000.0f, defaults.shankRadius, kToolValueShank);
  tool.feedXY = keepWithin(tool.feedXY, 0.0f, 1000.0f, defaults.feedXY, kToolValueFeedXY);
  tool.feedZ = keepWithin(tool.feedZ, 0.0f, 1000.0f, defaults.feedZ, kToolValueFeedZ);
  tool.spindleSpeed = keepWithin(tool.spindleSpeed, 0.0f, 500000.0f, defaults.spindleSpeed, kToolValueSpeed);
  // The upper limit is the largest finite float: every finite value from 0 up passes, while
  // infinity is replaced.
  tool.toolLifePath =
      keepWithin(tool.toolLifePath, 0.0f, std::numeric_limits<float>::max(), defaults.toolLifePath, kToolValueLife);
  // The unsigned cast catches negative stations with the same test: -1 becomes 65535. Station 0
  // passes as being in range, although CheckToolValues refuses it as missing.
  if (uint16_t(tool.changeStation) > 10000) {
    tool.changeStation = defaults.changeStation;
    replaced |= kToolValueStation;
  }
  return replaced;
}

bool IsToolRecordOutOfRange(const TToolRecord& tool) {
  // The repair runs on a copy, so the limits are kept in one place and the caller's record stays
  // unchanged.
  TToolRecord copy = tool;
  return RepairToolRecordValues(copy) != 0;
}

namespace {

// The tool editor's labels of the values, in the order of their bits.
constexpr int16_t kToolValueLabels[kToolValueCount] = {4050, 547, 548, 544, 545, 546, 543, 549, 550, 551, 552, 4040};
constexpr int16_t kMsgToolTableRepaired = 5358;
constexpr int16_t kMsgToolValuesReplaced = 5359;
constexpr int16_t kMsgToolPlacesRepaired = 5360;
constexpr int16_t kMsgToolValuesChanged = 5361;
// The places and labels are listed on lines of at most this many characters.
constexpr size_t kToolRepairLineWidth = 39;
// At most this many lines of places (a table of random records touches all 200).
constexpr int kMostRepairPlaceLines = 3;

// Items joined by ", " into lines of at most kToolRepairLineWidth characters;
// after lineLimit lines the rest is "...".
std::string JoinToolRepairItems(const std::vector<std::string>& items, int lineLimit) {
  std::string text, line;
  int lines = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
    // The 1 is the blank between items. With two-digit places the first takes 3 characters
    // including its comma and the others 4 each, so ten places fill the line: 3 + 9 * 4 = 39. An
    // item longer than the line gets one to itself, uncut.
    if (!line.empty() && line.size() + 1 + item.size() > kToolRepairLineWidth) {
      // Each line begins with its break, so the result can be appended directly to a heading, and
      // an empty list adds nothing.
      text += "\r\n" + line;
      line.clear();
      // Reached when a further item needs a new line after the permitted ones; that item and all
      // later ones give way to the dots.
      if (++lines == lineLimit) return text + "\r\n...";
    }
    line += (line.empty() ? "" : " ") + item;
  }
  return line.empty() ? text : text + "\r\n" + line;
}

}  // namespace

std::string ToolValueLabel(int i) {
  // i is a bit number of the replaced-values mask, so the label array must keep the order of the
  // kToolValue bits.
  assert(i >= 0 && i < kToolValueCount);
  std::string label = GetMessageLine(kToolValueLabels[i]);
  const size_t unit = label.find(" (");  // "Flankenwinkel (Grad)": the name alone
  return unit == std::string::npos ? label : label.substr(0, unit);
}

// Adds to repairs without clearing it, so a table loaded in parts can be summed over several
// calls. With first 50, a tool at i = 3 with two bad values adds place 53 once and 2 to the value
// count.
void RepairLoadedTools(TToolRecord* tools, int first, int count, TToolRepairs& repairs) {
  for (int i = 0; i < count; ++i) {
    const uint16_t replaced = RepairToolRecordValues(tools[i]);
    if (replaced == 0) continue;
    for (int bit = 0; bit < kToolValueCount; ++bit)
      if (replaced & (1u << bit)) ++repairs.values;
    repairs.bits = uint16_t(repairs.bits | replaced);
    repairs.places.push_back(first + i);
  }
}

void ReportToolRepairs(const std::string& fileName, const TToolRepairs& repairs) {
  // With nothing replaced, no message appears, so callers need not test first.
  if (repairs.values == 0) return;
  std::vector<std::string> places, labels;
  for (int place : repairs.places) places.push_back(std::to_string(place));
  for (int bit = 0; bit < kToolValueCount; ++bit)
    if (repairs.bits & (1u << bit)) labels.push_back(ToolValueLabel(bit));
  // The list of places may end in dots, but the list of labels cannot: n labels cause at most n -
  // 1 line changes, which stays below the limit of kToolValueCount.
  ShowTitledMessage(GetMessageLine(kMsgToolTableRepaired) + "\r\n" + fileName + "\r\n" +
                    GetMessageLine(kMsgToolValuesReplaced) + " " + std::to_string(repairs.values) + "\r\n" +
                    GetMessageLine(kMsgToolPlacesRepaired) + JoinToolRepairItems(places, kMostRepairPlaceLines) +
                    "\r\n" +
                    GetMessageLine(kMsgToolValuesChanged) + JoinToolRepairItems(labels, kToolValueCount));
}

float GetCurrentToolCutRadius() {
  TToolRecord tool;
  // The layer number doubles as the place in the tool table. A layer without a place gives the
  // radius of a default tool.
  ReadToolRecord(tool, CurrentLayer);
  return ComputeToolRadiusAtDepth(tool);
}

namespace {

constexpr int16_t kToolFaultLayerMsg = 1511, kToolFaultStationMsg = 508, kToolFaultPlungeMsg = 1031, kToolFaultTipMsg = 1032;
constexpr int16_t kToolFaultWhereMsg = 5482;

// The message of the first value that makes the tool unusable; 0 none.
int16_t ToolFaultMessage(const TToolRecord& tool) {
  if (tool.changeStation == 0) return kToolFaultStationMsg;
  if (!(tool.plungeDepth > 0.0f)) return kToolFaultPlungeMsg;
  // Stricter than CheckToolValues, which accepts any positive radius: 0.004 passes there and is
  // refused here. The feeds are not tested here.
  if (!(tool.tipRadius > 0.005f || tool.ballRadius > 0.005f)) return kToolFaultTipMsg;
  return 0;
}

}  // namespace

bool IsCurrentToolUsable() {
  TToolRecord tool;
  ReadToolRecord(tool, CurrentLayer);
  // Uses the same test as CurrentToolFaultText, so a tool is usable exactly when that text is
  // empty.
  return ToolFaultMessage(tool) == 0;
}

std::string CurrentToolFaultText() {
  TToolRecord tool;
  ReadToolRecord(tool, CurrentLayer);
  const int16_t fault = ToolFaultMessage(tool);
  if (fault == 0) return "";
  return GetMessageText(kToolFaultLayerMsg, -39) + " " + std::to_string(CurrentLayer) + "  " +
         GetMessageText(fault, -39) + "\r\n" + GetMessageText(kToolFaultWhereMsg, -39);
}

uint8_t GetToolEditorGroup() {
  switch (VariantNumber) {
    case 0: case 1: case 4: case 5: case 6: return 2;
    default: return 0;
  }
}

// --- tools in vector files -------------------------------------------------------------

void ReadFirstToolOfFile(const std::string& name, TToolRecord& tool) {
  // Set before the file is opened, so a file that does not open, or one without tool records,
  // gives the defaults.
  SetToolRecordDefaults(tool, 0);
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 0);
  if (slot == 0) return;
  ApplyToolRecordsOfSlot(slot, tool);
  CloseDataFileSlot(slot);
}

void ReadToolFromHeaderRecords(const TVectorRecord* records, int32_t count, TToolRecord& tool) {
  SetToolRecordDefaults(tool, 0);
  // Looks at no more than the first 13 records, so a tool further down is not found and the
  // defaults remain.
  for (int32_t i = 0; i < std::min<int32_t>(count, 13); ++i) {
    if (records[i].type < kRecTool1 || records[i].type > kRecTool8) continue;
    ReadToolHeaderRecord(records[i], tool);
    if (records[i].type == kRecTool8) break;
  }
  const std::string name = ToolName(tool);
  // The name is cut at its first blank: "Stichel 3" becomes "Stichel". Without a blank, find
  // returns npos and the whole name is kept.
  SetToolName(tool, name.substr(0, name.find(' ')));
}

void ReadToolRecordsFromSlot(TToolRecord (&tools)[kToolCount], int32_t (&positions)[kToolCount], int32_t& count,
                             int slot) {
  // Expects a freshly opened slot, since positions are counted from the first record read. Callers
  // preset tools with defaults, which stay where a header record is missing.
  count = 0;
  ShowPromptLine(0, GetMessageText(554, -39), 260, 274);
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  int32_t base = 0;
  for (;;) {
    int32_t read = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
    const TVectorRecord* records = reinterpret_cast<const TVectorRecord*>(buffer.bytes.data());
    for (int32_t i = 0; i < read; ++i) {
      const uint8_t type = records[i].type;
      if (type < kRecTool1 || type > kRecTool8) continue;
      // base is the number of records in the blocks already read, making the position one within
      // the file: index 5 of the second block is stored as kSlotBlockRecords + 5.
      if (type == kRecTool1) positions[count] = base + i;
      ReadToolHeaderRecord(records[i], tools[count]);
      // A tool counts once its kRecTool8 has been read; an incomplete one is overwritten by the
      // next. The count stops at kToolCount - 1, so later tools land in the last place without
      // being counted and the index stays within the arrays.
      if (type == kRecTool8 && count < kToolCount - 1) ++count;
    }
    base += read;
    if (read < kSlotBlockRecords) break;
  }
  AllocRecordBuffer(1, buffer, 0);
  ShowPromptLine(0, "", 260, 274);
}

void ReadToolsOfFile(const std::string& name, TToolRecord (&tools)[kToolCount], int32_t& count) {
  for (int i = 0; i < kToolCount; ++i) SetToolRecordDefaults(tools[i], MapLayerToColorIndex(i));
  count = 0;
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 0);
  if (slot == 0) return;
  // Needed for the call alone. The positions are dropped afterwards, so this reader, unlike the
  // two editing functions, does not preset them to -1.
  int32_t positions[kToolCount] = {};
  ReadToolRecordsFromSlot(tools, positions, count, slot);
  CloseDataFileSlot(slot);
}

void WriteToolHeaderRecordsToSlot(int slot, int32_t position, const TToolRecord& tool) {
  // The editing functions preset positions to -1, so a tool whose first record was not found is
  // skipped here.
  if (position < 0) return;
  TRecordBuffer buffer;
  buffer.bytes.assign(8 * sizeof(TVectorRecord), 0);
  SeekDataFileSlot(slot, position);
  int32_t read = 0;
  ReadDataFileSlot(slot, buffer, 8, read);
  TVectorRecord r[8];
  std::memcpy(r, buffer.bytes.data(), sizeof r);
  // Only a whole tool is rewritten: a wrong position must not damage paths.
  if (read != 8) return;
  // All eight types must follow one another from kRecTool1; a single gap leaves the file
  // untouched.
  for (int k = 0; k < 8; ++k)
    if (r[k].type != kRecTool1 + k) return;
  // Encodes into the records just read, not into blank ones, so whatever the encoder leaves alone
  // keeps its value from the file.
  EncodeToolHeaderRecords(tool, r);
  std::memcpy(buffer.bytes.data(), r, sizeof r);
  // Reading moved the slot on by eight records; without seeking back, the write would land on the
  // path records after the tool.
  SeekDataFileSlot(slot, position);
  int32_t written = 0;
  WriteDataFileSlot(slot, buffer, 8, written);
}

void WriteToolHeaderRecords(const std::string& name, int32_t position, const TToolRecord& tool) {
  int slot = 0;
  // The last argument is 2 in the functions that write to the slot and 0 in those that just read
  // it.
  OpenDataFileSlot(name, 1, slot, 2);
  if (slot == 0) return;
  WriteToolHeaderRecordsToSlot(slot, position, tool);
  CloseDataFileSlot(slot);
}

// --- dialogs ----------------------------------------------------------------------------

namespace {

void FillLayerDefaults(TToolRecord* tools) {
  for (int i = 0; i < kToolCount; ++i) SetToolRecordDefaults(tools[i], MapLayerToColorIndex(i));
}

// The input form reaches the tool selection and the tool records through
// its hooks, set once when the program starts.
const bool kToolChooserRegistered = [] {
  // The constant exists for the effect of its initialiser. The order of such initialisers across
  // source files is not fixed, so the hooks' own initial values must be compile-time constants, or
  // they could overwrite these.
  ToolChooserHook = SelectToolForInputForm;
  ToolRecordReader = ReadToolRecord;
  return true;
}();

}  // namespace

bool ShowToolListDialog(const std::string& title, TToolRecord* tools, int16_t& index, int16_t highest,
                        TToolEditorGroup group) {
  // Works directly on the caller's array and stores nothing in the tool table; a caller that wants
  // to keep the result has to write it. The final 0 leaves out the file buttons.
  return RunToolTableEditor(title, tools, index, highest, group, 0);
}

namespace {

constexpr int16_t kChooseToolTypeTitleMsg = 2622;

// The table editor with its file buttons on a copy of the table, stored when
// confirmed; true then, with index the place chosen.
bool ChooseToolOfTable(const std::string& title, int16_t& index, int16_t highest, TToolEditorGroup group) {
  std::vector<TToolRecord> table = CopyToolTable();
  const bool confirmed = RunToolTableEditor(title, table.data(), index, highest, group, 1);
  // Stored before returning, so a caller that then reads the chosen place from the table, as
  // ChooseToolTypeForFile does, sees the edited values. Cancelling drops the copy and with it
  // every edit.
  if (confirmed) StoreToolTable(table);
  if (WindowTitleHook != nullptr) WindowTitleHook();
  WaitForMouseRelease();
  return confirmed;
}

}  // namespace

void RunToolSelectionDialog(int16_t& index, int16_t highest, TToolEditorGroup group) {
  ChooseToolOfTable(GetMessageText(540, -39), index, highest, group);
}

void SelectTool(int16_t index, TToolEditorGroup group) {
  // The editor changes the index it is given. The copy takes that change, so the chosen place does
  // not reach the caller; edits to the table are still stored.
  int16_t copy = index;
  RunToolSelectionDialog(copy, kToolCount - 1, group);
}

// The place is passed by reference, so the choice ends up in ToolChooserNumber.
void SelectToolForInputForm() { RunToolSelectionDialog(ToolChooserNumber, kToolCount - 1, 0); }

void RunToolTableCommand() {
  const std::string name = GetCurrentLayerFileName();
  // Tools carried by the layer's own file take precedence; the table is opened when the file has
  // none.
  if (CheckFileHasToolRecords(name))
    EditToolsInVectorFile(name);
  else
    SelectTool(int16_t(CurrentLayer), GetToolEditorGroup());
}

void EditToolsInVectorFile(const std::string& name) {
  TToolRecord tools[kToolCount];
  FillLayerDefaults(tools);
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 2);
  if (slot == 0) return;
  int32_t positions[kToolCount];
  // Marks tools without a known position, which the writer then skips; 0 would point at the file's
  // first record.
  std::fill(std::begin(positions), std::end(positions), -1);
  int32_t count = 0;
  ReadToolRecordsFromSlot(tools, positions, count, slot);
  if (count > 0) {
    // The highest place offered is count - 1, so with three tools the editor covers 0 to 2 and the
    // default entries behind them stay out of reach.
    int16_t index = 0;
    // Only the eight records of each tool are rewritten, where they were found.
    if (ShowToolListDialog(GetMessageText(1509, -39), tools, index, int16_t(count - 1), 0))
      for (int32_t i = 0; i < count; ++i) WriteToolHeaderRecordsToSlot(slot, positions[i], tools[i]);
  } else {
    ShowMessageNumber(42);
  }
  CloseDataFileSlot(slot);
  ClearKeyBuffer();
}

void ChooseToolTypeForFile(const std::string& name) {
  int slot = 0;
  OpenDataFileSlot(name, 1, slot, 2);
  if (slot == 0) return;
  TToolRecord tools[kToolCount];
  FillLayerDefaults(tools);
  int32_t positions[kToolCount];
  std::fill(std::begin(positions), std::end(positions), -1);
  int32_t count = 0;
  ReadToolRecordsFromSlot(tools, positions, count, slot);
  // The editor opens at the current layer's tool; a layer number beyond the table opens it at
  // kHighestTool.
  int16_t index = int16_t(std::clamp<int32_t>(CurrentLayer, 0, kHighestTool));
  // The file's tools are needed for their number, positions and colours. The tool offered comes
  // from the table and replaces all of them.
  if (count == 0) {
    ShowMessageNumber(42);
  } else if (ChooseToolOfTable(GetMessageText(kChooseToolTypeTitleMsg, -29), index, kHighestTool,
                               TToolEditorGroup(GetToolEditorGroup()))) {
    TToolRecord chosen;
    ReadToolRecord(chosen, index);
    // Each block keeps its colour, which tells the layers apart in the
    // drawing; its kind code and passes mark are never rewritten.
    for (int32_t i = 0; i < count; ++i) {
      chosen.colorNumber = tools[i].colorNumber;
      WriteToolHeaderRecordsToSlot(slot, positions[i], chosen);
    }
  }
  CloseDataFileSlot(slot);
  ClearKeyBuffer();
}

bool EditSingleToolRecord(TToolRecord& tool) {
  TToolRecord tools[kToolCount];
  FillLayerDefaults(tools);
  tools[0] = tool;
  // The tool is shown as place 0 with 0 as the highest place, so no other can be chosen. On cancel
  // the caller's record is left as it was.
  int16_t index = 0;
  if (!ShowToolListDialog(GetMessageText(1509, -39), tools, index, 0, 0)) return false;
  tool = tools[0];
  return true;
}

// --- pictures ----------------------------------------------------------------------------

void DrawToolPicture(int x1, int y1, int x2, int y2, int mode, const TToolRecord& tool) {
  // The hook gets a copy, not the caller's record.
  const TToolRecord copy = tool;
  DrawToolProfileHook(x1, y1, x2, y2, mode, copy);
}

void DrawToolPictureByIndex(int32_t flags, const TBox& box, TToolRecord& tool) {
  // flags is both a place and a switch: 12 draws the tool at place 12, while any value with bit
  // 0x8000 set draws an empty grey box and ignores the number. In both cases tool is filled for
  // the caller.
  if (flags & 0x8000) {
    DrawGreyEtchedBox(box.x1, box.y1, box.x2, box.y2);
    SetToolRecordDefaults(tool, 0);
    return;
  }
  ReadToolRecord(tool, flags);
  DrawToolPicture(box.x1, box.y1, box.x2, box.y2, 0, tool);
}
