// The DIN/ISO export commands and the tool changer question of dialect 32.
#include "machine/nc_export_commands.h"

#include <algorithm>
#include <cmath>

#include "ui/prompt_line.h"
#include "ui/field_choice_list.h"
#include "ui/file_dialogs.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "machine/nc_dialect_dialog.h"
#include "machine/nc_output_files.h"
#include "machine/nc_program_writer.h"
#include "machine/nc_settings.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"

namespace {

constexpr int kNcNameMax = 255;

std::string ProgramNameOf(const std::string& outputName) {
  std::string name;
  GetFileNamePart(outputName, 'N', name);
  return name;
}

void ShowExportPrompt(const std::string& text) { ShowPromptLine(1, text, 260, 274); }

}  // namespace

// A negative index comes back unchanged with an empty name, so callers must test it before using
// it as a dialect.
int16_t GetLastNcMachine(std::string& name) {
  TNcSettings settings;
  LoadNcSettings(settings);
  const int16_t index = settings.CurrentDialect;
  name = index >= 0 ? GetDialectCaption(settings, index) : "";
  return index;
}

// The stored file name is read only when a dialect is set. An empty outputName therefore covers
// both a missing dialect and a missing file, and ExportDinIsoAuto needs to test nothing else.
int16_t GetAutoNcSettings(std::string& outputName) {
  TNcSettings settings;
  LoadNcSettings(settings);
  const int16_t index = settings.CurrentDialect;
  outputName = index >= 0 ? ReadNcString(settings.LastNcFile, kNcNameMax) : "";
  return index;
}

void ExportDinIsoChoose(const std::string& inputFile) {
  if (CountFileRecords(inputFile) <= 0) return;
  ShowExportPrompt(GetMessageText(kMsgNcExportPrompt, 8) + " DIN/ISO");
  // Preset to a negative value, so that a choice which leaves it untouched ends the export below.
  int16_t dialect = -1;
  ChooseNcDialect(dialect);
  if (dialect < 0) return;
  std::string name;
  ChooseNcOutputFile(name, kNcNameMax, dialect);
  if (name.empty()) return;
  // The dialect is capped before it is narrowed to eight bits: 300 becomes 100, where the bare
  // cast would wrap it to 44. Negative values have already returned above.
  WriteNcProgram(inputFile, name, ProgramNameOf(name), static_cast<uint8_t>(std::min<int16_t>(dialect, 100)), 0);
}

void ExportDinIso(const std::string& inputFile) {
  std::string caption;
  const int16_t dialect = GetLastNcMachine(caption);
  // Without a last machine there is no caption to show and no dialect to pass on, so the command
  // turns into the one that asks for both.
  if (dialect < 0) {
    ExportDinIsoChoose(inputFile);
    return;
  }
  ShowExportPrompt(GetMessageText(kMsgNcExportPrompt, 8) + " DIN/ISO " + caption);
  std::string name;
  ChooseNcOutputFile(name, kNcNameMax, dialect);
  if (name.empty()) return;
  WriteNcProgram(inputFile, name, ProgramNameOf(name), static_cast<uint8_t>(std::min<int16_t>(dialect, 100)), 0);
}

void ExportDinIsoAuto(const std::string& inputFile) {
  std::string name;
  const int16_t dialect = GetAutoNcSettings(name);
  if (name.empty()) {
    ShowTitledMessage(GetMessageText(kMsgNcAutoExport, 39) + "\r\n" + GetMessageText(kMsgNcAutoExportNone, -39));
    return;
  }
  DrawPanelBackground();
  ShowExportPrompt(GetMessageText(kMsgNcAutoExport, 39) + name);
  // No dialog names the file here: a full disk met on the way (a work file
  // of the run) is told naming the program it kept, as after a dialog.
  LastSaveDialogName = name;
  WriteNcProgram(inputFile, name, ProgramNameOf(name), static_cast<uint8_t>(std::min<int16_t>(dialect, 100)), 1);
}

// Choices 1, 2 and 3 give 0x10, 0x11 and 0x02, and any other value counts as 1. Choice 2 with the
// option set gives 0x11 | 0x04 = 0x15, which AskToolChangerBits reads back as choice 2 with the
// option on.
uint8_t ToolChangerBitsOf(double kindChoice, double option) {
  uint8_t bits = 0x10;
  if (kindChoice == 2.0) bits = 0x11;
  else if (kindChoice == 3.0) bits = 0x02;
  if (option == 1.0) bits = static_cast<uint8_t>(bits | 0x04);
  return bits;
}

bool AskToolChangerBits(uint8_t& bits) {
  TInputField fields[kInputFieldEntries];
  TInputField& kind = fields[0];
  kind.caption = GetMessageText(kMsgNcToolChangerKind, 29);
  kind.kind = 'A';
  // The low two bits hold the choice counted from zero, so 0x02 preselects entry 3.
  kind.value = static_cast<float>((bits & 0x03) + 1);
  kind.lowerLimit = 1.0f;
  kind.upperLimit = 3.0f;
  kind.width = 8;
  kind.decimals = 0;
  NewFieldChoiceList(kind.choiceList);
  SetFieldChoiceOption(*kind.choiceList, 1, "Integr.4");
  SetFieldChoiceOption(*kind.choiceList, 2, "Integr.6");
  SetFieldChoiceOption(*kind.choiceList, 3, "Revolver");
  TInputField& option = fields[1];
  option.caption = GetMessageText(kMsgNcToolChangerOption, 29);
  option.kind = 'B';
  // Either of the two bits shows the option as set, though ToolChangerBitsOf writes only 0x04.
  option.value = (bits & 0x0C) != 0 ? 1.0f : 0.0f;
  option.lowerLimit = 0.0f;
  option.upperLimit = 1.0f;
  option.width = 5;
  option.decimals = 0;
  const uint8_t exitCode = RunInputFormWithPicture(GetMessageText(kMsgNcToolChangerTitle, 34), fields, 2, 0, 0, "");
  // Leaving here keeps the caller's bits as they were.
  if (exitCode == 3) return false;
  // ToolChangerBitsOf compares for equality, so the float is rounded first, and a value that is
  // not finite falls back to choice 1. The result replaces the old bits entirely; none are carried
  // over.
  bits = ToolChangerBitsOf(std::isfinite(kind.value) ? std::round(kind.value) : 1.0, option.value);
  return true;
}
