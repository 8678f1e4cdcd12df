// The commands that start the NC program writer: the DIN/ISO export with
// the last machine type, with a choice of machine type, the automatic
// export, and the tool changer question of dialect 32.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kMsgNcExportPrompt = 193;
constexpr int16_t kMsgNcAutoExport = 1675;
constexpr int16_t kMsgNcAutoExportNone = 4967;  // no program written yet: nothing to repeat
constexpr int16_t kMsgNcToolChangerTitle = 4040;  // 542 is the nameless-tool warning
constexpr int16_t kMsgNcToolChangerKind = 3021;
constexpr int16_t kMsgNcToolChangerOption = 3022;

void ExportDinIsoChoose(const std::string& inputFile);
void ExportDinIso(const std::string& inputFile);
void ExportDinIsoAuto(const std::string& inputFile);
// The last machine type (negative = none) and its caption ("" when none).
int16_t GetLastNcMachine(std::string& name);
// The machine type and the automatic output file ("" when none).
int16_t GetAutoNcSettings(std::string& outputName);
// Dialect 32: asks the tool changer kind and option on the screen, starting
// from bits; true with the new bits when the form was confirmed (the run
// stores them in block 14). The screen preview's tool changer question.
bool AskToolChangerBits(uint8_t& bits);
// The tool changer bits of the confirmed form's two answers.
uint8_t ToolChangerBitsOf(double kindChoice, double option);
