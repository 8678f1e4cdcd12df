// The plotter output settings of parameter block 2.
#include "machine/plotter_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/param_file.h"
#include "machine/nc_output_files.h"
#include "ui/file_dialogs.h"

// Moves the plotter settings between a packed record and the parameter blocks, and builds the
// default record. The record is copied byte for byte, so loading checks nothing and code that uses
// a value such as PlotterUnit tests it first. A change is a load, an edit of the caller's copy and
// a store of the whole block; storing a copy loaded earlier undoes what was stored in between.
// Texts carry a length byte in front, and the export folder has a block of its own in that form.
void LoadPlotterSettings(TPlotterSettings& settings) {
  std::memset(&settings, 0, sizeof settings);
  GetParamBlock(kPlotterSettingsBlock, &settings, sizeof settings);
}

void StorePlotterSettings(const TPlotterSettings& settings) {
  PutParamBlock(kPlotterSettingsBlock, &settings, sizeof settings);
}

// A damaged length byte cannot lead past the field: 200 in a field with room 3 reads 3 characters.
std::string PlotterText(const uint8_t* field, int room) {
  const size_t length = std::min<size_t>(field[0], size_t(room));
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

// The field must have room + 1 bytes, and room may be at most 255, the most the length byte holds.
// Clearing first removes the tail of a longer old text.
void SetPlotterText(uint8_t* field, int room, const std::string& text) {
  const size_t length = std::min<size_t>(text.size(), size_t(room));
  std::memset(field, 0, size_t(room) + 1);
  field[0] = uint8_t(length);
  std::memcpy(field + 1, text.data(), length);
}

std::string PlotFileExtensionOf(const TPlotterSettings& settings) { return PlotterText(settings.PlotFileExtension, 3); }

void MakePlotterSettingsDefaults(TPlotterSettings& s) {
  // Fields not set below, such as CharDelay, the offsets and the park position, take their default
  // of 0 from here.
  std::memset(&s, 0, sizeof s);
  s.ComPort = 2;
  s.BaudRate = 9600;
  s.Parity = 'N';
  s.StopBits = 2;
  s.DataBits = 8;
  s.Handshake = 2;
  s.PlotterUnit = 0.025f;
  s.PlotPenSpeed = 38.1f;
  s.CoordSeparator = ' ';
  SetPlotterText(s.PlotFileExtension, 3, "PLT");
  s.OutputTarget = 'J';
  s.AuxOption1 = 'J';
  s.AuxOption2 = 'J';
  s.AuxOption3 = 'N';
  s.ZuendAsValue = 11;
  s.PortatecNsChoice = 11;
  s.PortatecBtMode = 1;
  s.ToolNumberOption = 'J';
  s.ToolChangeSequenceOption = 'N';
  s.LastHpglVariant = -999;
  SetPlotterText(s.PrinterName, kPrinterNameMax, "Roland EGX-350");
  s.LaserType = 1;
  s.LaserSetToEdit = 1;
  TLaserParamSet& first = s.LaserParamSets[0];
  first.CutSpeed = 1.0f;
  first.TravelSpeed = 1.0f;
  first.AvValue = 1;
  first.AcValue = 1;
  first.CaValue = 15.0f;
  first.CmFlag = 1;
  first.LcValue = 0.0f;
  first.LfValue = 3000;
  first.LpValue = 50.0f;
  first.TaValue = 100;
  first.TbValue = 5000;
  first.TcValue = 0.5f;
  first.Output3Flag = 1;
  first.Output4Flag = 1;
  for (int i = 1; i < kLaserParamSets; ++i) s.LaserParamSets[i] = first;
}

void WritePlotterSettingsDefaults() {
  TPlotterSettings s;
  MakePlotterSettingsDefaults(s);
  StorePlotterSettings(s);
}

bool IsPlotterUnitValid(float unit) { return std::isfinite(unit) && unit >= 0.0001f && unit <= 0.1f; }

void ResetPrinterTarget() {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  if (s.OutputTarget != 'D') return;
  s.OutputTarget = 'J';
  StorePlotterSettings(s);
}

std::string GetExportFolder() {
  uint8_t folder[256] = {};
  GetParamBlock(kExportFolderBlock, folder, sizeof folder);
  return PlotterText(folder, 255);
}

void StoreExportFolderOf(const std::string& fileName) {
  uint8_t folder[256] = {};
  // The length byte and 255 characters fill the 256-byte block; a longer folder name is cut.
  SetPlotterText(folder, 255, GetNcFileFolderPart(fileName));
  PutParamBlock(kExportFolderBlock, folder, sizeof folder);
}

std::string AskPlotFileName(const TPlotterSettings& settings) {
  constexpr int kPlotFileDialogKind = 10;  // the extension asked, or all files
  std::string chosen;
  const std::string extension = "." + PlotFileExtensionOf(settings);
  RunFileDialog(GetExportFolder(), extension.substr(0, 4), kPlotFileDialogKind, chosen, 1);
  if (!chosen.empty()) StoreExportFolderOf(chosen);
  return chosen;
}
