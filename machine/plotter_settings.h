// The plotter output settings: parameter block 2 (818 bytes), shared by the
// HPGL plot file, the numbered-command file, the HPGL-family writer with its
// machine variants and the laser and Roland outputs. Every offset is part of
// the parameter file's format.
//
//   OFFSET SIZE FIELD                     DEFAULT
//        0    1 ComPort                   2
//        1    4 BaudRate (i32)            9600
//        5    1 Parity 'E' 'N' 'O'        'N'
//        6    1 StopBits                  2
//        7    1 DataBits                  8
//        8    1 Handshake 1-4             2
//        9    1 CharDelay ms              0
//       10    4 PlotterUnit mm/step       0.025
//       14    4 PlotPenSpeed              38.1
//       18    2 PlotOffsetX (i16)         0
//       20    2 PlotOffsetY (i16)         0
//       22    1 CoordSeparator            ' '
//       23    4 PlotFileExtension str[3]  "PLT"
//       27   12 ParkX, ParkY, LiftHeight  0
//       39    1 OutputTarget J/D/N        'J'
//       40    3 AuxOption1..3             'J' 'J' 'N'
//       43    2 ZuendSdValue              0
//       45    2 ZuendAsValue              11
//       47    2 PortatecNsChoice          11
//       49    1 PortatecBtMode            1
//       50    1 ToolNumberOption          'J'
//       51    1 ToolChangeSequenceOption  'N'
//       52    2 LastHpglVariant           -999
//       54  128 PrinterName str[127]      "Roland EGX-350"
//      182    2 LaserType                 1
//      184    8 LaserClampX, LaserClampY  0
//      192    2 LaserSetToEdit            1
//      194  624 16 laser parameter sets of 39 bytes (set 1 copied to 2-16)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int16_t kPlotterSettingsBlock = 2;
constexpr int16_t kExportFolderBlock = 11;  // folder of the last export (256 bytes)
constexpr int kPrinterNameMax = 127;
constexpr int kLaserParamSets = 16;

#pragma pack(push, 1)
struct TLaserParamSet {
  float CutSpeed;
  float TravelSpeed;
  int16_t AvValue;
  int16_t AcValue;
  float CaValue;
  uint8_t CmFlag;
  float LcValue;
  int16_t LfValue;
  float LpValue;
  int16_t TaValue;
  int16_t TbValue;
  float TcValue;
  uint8_t Output3Flag;
  uint8_t Output4Flag;
  uint8_t Output13Flag;
  uint8_t Output14Flag;
};

struct TPlotterSettings {
  uint8_t ComPort;
  int32_t BaudRate;
  char Parity;
  uint8_t StopBits;
  uint8_t DataBits;
  uint8_t Handshake;
  uint8_t CharDelay;
  float PlotterUnit;
  float PlotPenSpeed;
  int16_t PlotOffsetX;
  int16_t PlotOffsetY;
  char CoordSeparator;
  uint8_t PlotFileExtension[4];
  float ParkX;
  float ParkY;
  float LiftHeight;
  char OutputTarget;
  char AuxOption1;
  char AuxOption2;
  char AuxOption3;
  int16_t ZuendSdValue;
  int16_t ZuendAsValue;
  int16_t PortatecNsChoice;
  uint8_t PortatecBtMode;
  char ToolNumberOption;
  char ToolChangeSequenceOption;
  int16_t LastHpglVariant;
  uint8_t PrinterName[kPrinterNameMax + 1];
  int16_t LaserType;
  float LaserClampX;
  float LaserClampY;
  int16_t LaserSetToEdit;
  TLaserParamSet LaserParamSets[kLaserParamSets];
};
#pragma pack(pop)
static_assert(sizeof(TLaserParamSet) == 39);
static_assert(sizeof(TPlotterSettings) == 818);
static_assert(offsetof(TPlotterSettings, PlotterUnit) == 10);
static_assert(offsetof(TPlotterSettings, PlotFileExtension) == 23);
static_assert(offsetof(TPlotterSettings, OutputTarget) == 39);
static_assert(offsetof(TPlotterSettings, LastHpglVariant) == 52);
static_assert(offsetof(TPlotterSettings, PrinterName) == 54);
static_assert(offsetof(TPlotterSettings, LaserType) == 182);
static_assert(offsetof(TPlotterSettings, LaserParamSets) == 194);

// Block 2 whole out of / into the parameter image.
void LoadPlotterSettings(TPlotterSettings& settings);
void StorePlotterSettings(const TPlotterSettings& settings);
// The defaults of a new parameter file.
void MakePlotterSettingsDefaults(TPlotterSettings& settings);
void WritePlotterSettingsDefaults();

// Length-prefixed texts of the record (the length byte cut to the room).
std::string PlotterText(const uint8_t* field, int room);
void SetPlotterText(uint8_t* field, int room, const std::string& text);
std::string PlotFileExtensionOf(const TPlotterSettings& settings);

// True when a PlotterUnit can be divided by: finite and within 0.0001..0.1.
bool IsPlotterUnitValid(float unit);

// An OutputTarget of 'D' (printer, left by the Roland export) becomes 'J'
// (file) and the block is stored.
void ResetPrinterTarget();

// The folder of the last export (block 11) and storing a chosen file's folder there.
std::string GetExportFolder();
void StoreExportFolderOf(const std::string& fileName);
// The plot file dialog in the export folder, for the extension of the
// settings; the chosen file's folder becomes the export folder. Empty when
// the user cancels.
std::string AskPlotFileName(const TPlotterSettings& settings);
