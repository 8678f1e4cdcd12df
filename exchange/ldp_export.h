// Laser-driver project export (".LDP", the LANG laser driver "LDRIVER").
//
// The file, little-endian, in the order written:
//   OFFSET          SIZE        DESCRIPTION
//   0               40          TLdpHeader
//   40              14          output name: length byte, up to 13 characters
//                               (name with extension, no folder), blank padded
//   54              4           uint32 P: the point records that follow
//   58              13 x P      the point records (10, 11, 12) unchanged
//   58 + 13P        32          TLdpTrailer
//   90 + 13P        128 x N     N TLdpToolEntry, N = the tool blocks (type 150)
//   90 + 13P + 128N 2 x (T + 1) uint16 0, 1, ..., T; T = the closing records (9)
// The export works on a prepared copy of the path file (3D moves with lifts,
// the layout area in the block headers); the handed-in file stays as it was.
//
// Parameter block 51 (256 bytes): the configured project file (the file the
// laser driver opens). Parameter block 11: the folder of the save dialogs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int16_t kLdpConfiguredFileBlock = 51;
constexpr int16_t kLdpExportFolderBlock = 11;
constexpr int kLdpMaxTools = 100;
constexpr const char* kLdpWorkFile = "LdpWork.TMP";
constexpr const char* kLdpLinesFile = "LdpLines.TMP";  // the copy with its curves as points
constexpr float kLdpLiftHeight = 1.0f;
constexpr int16_t kMsgLdpTooManyTools = 1290;
constexpr int16_t kMsgLdpTitle = 2381;
constexpr int16_t kMsgLdpWithDialog = 2383;
constexpr int16_t kMsgLdpToConfigured = 2384;
constexpr int16_t kMsgLdpChooseFile = 4966;
constexpr int16_t kMsgLdpChooseFirst = 2387;
// The question before the configured file is replaced: 4964, 121
// ("Soll sie überschrieben werden?") and 4965, one a line.
constexpr int16_t kMsgLdpExists = 4964;
constexpr int16_t kMsgLdpReplace = 121;
constexpr int16_t kMsgLdpNoWrites = 4965;

#pragma pack(push, 1)
struct TLdpHeader {
  uint8_t title[22];  // length 21, "LDRIVER-Projekt-Datei"
  uint8_t zero[10];
  uint16_t one1;
  uint16_t one2;
  uint16_t tools;
  uint16_t tools2;
};
struct TLdpTrailer {
  uint8_t zero0;
  uint32_t zeros[3];
  uint8_t owner[5];  // length 4, "TORV"
  uint8_t zero18[14];
};
struct TLdpToolEntry {
  float shankRadius;       // 0
  float tipRadius;         // 4
  float ballRadius;        // 8
  float feedXY;            // 12
  float plungeDepth;       // 16
  float clearanceHeight;   // 20
  float radiusAtDepth;     // 24
  float spindleSpeed;      // 28
  float toolLifePath;      // 32
  uint8_t zero36[4];
  int16_t angle;           // 40
  int16_t changeStation;   // 42
  uint8_t zero44[4];
  uint32_t firstPoint;     // 48
  uint32_t pointCount;     // 52
  float layout1[4];        // 56
  uint8_t name[22];        // 72
  float pathLength;        // 94
  uint32_t colour;         // 98
  uint8_t zero102[5];
  float layout2[4];        // 107
  uint8_t zero123;
  int16_t feedZ;           // 124
  uint8_t zero126[2];
};
#pragma pack(pop)
static_assert(sizeof(TLdpHeader) == 40);
static_assert(sizeof(TLdpTrailer) == 32);
static_assert(sizeof(TLdpToolEntry) == 128);
static_assert(offsetof(TLdpToolEntry, angle) == 40 && offsetof(TLdpToolEntry, firstPoint) == 48);
static_assert(offsetof(TLdpToolEntry, name) == 72 && offsetof(TLdpToolEntry, pathLength) == 94);
static_assert(offsetof(TLdpToolEntry, colour) == 98 && offsetof(TLdpToolEntry, layout2) == 107);
static_assert(offsetof(TLdpToolEntry, feedZ) == 124);
static_assert(offsetof(TLdpTrailer, owner) == 13);

// Export code 3130: the menu (with the dialog, into the configured file,
// choose the configured file).
void RunLdpExportMenu(const std::string& source);
void ExportLdpWithDialog(const std::string& source);
void ExportLdpToConfiguredFile(const std::string& source);
// false for an empty path, else whether its folder exists.
bool LdpProjectFolderExists(const std::string& path);
// The menu's line of the configured file: its path (49 characters), or
// "LDP " and message 4966 when its folder does not exist.
std::string LdpConfiguredFileCaption(const std::string& configured);
// The writer. Nothing for an empty or missing source or an empty target;
// more than 100 tool blocks or closing records: message 1290, nothing
// written. True when the target was written.
bool WriteLdpFile(const std::string& source, const std::string& target);
