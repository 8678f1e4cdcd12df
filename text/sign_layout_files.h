// Sign layout files (".SLA"): one sign set layout kept for use again. Three
// kinds, told apart by the magic word after a length byte of 8.
//
// Common start:
//   OFFSET SIZE  MEANING
//        0    1  8
//        1    8  "MARVEK_S" column layout, "MARVEK_K" matrix, "MARVEK_M" sheet
// "MARVEK_S" (83 + 14 n bytes):
//        9   74  TSignColumnFileRecord
//       83 14 n  TSignColumnEntry x n, the column table from entry 0
// "MARVEK_K" (106 + 11 R bytes):
//        9   97  TSignMatrixFileRecord
//      106 11 R  TSignMatrixColumn x R, the matrix table from entry 0 (the
//                first C are the columns in use; beyond the table's 101
//                entries a reader steps over them)
// "MARVEK_M" (sheet of the last layout kind):
//        9    2  int16 layout kind: 0 a column body follows, else a matrix body
//       11  ...  the column or matrix body as above
//     then   40  block 68 bytes 106..145: the sheet's size, margins, gaps,
//                border style and layer, count
//
// A file whose count (n, or R) lies outside 1..4000, that is shorter than
// its body, or whose table entries (those the table takes) hold a width,
// height or gap that is no number or beyond kSignBoardMax, or a weight beyond
// kSignWeightMax, is refused whole (message 8761) and changes nothing. A
// file with another magic word is ignored without a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/sign_sets.h"

constexpr const char* kSignLayoutExtension = ".SLA";
constexpr int16_t kSignLayoutFolderBlock = 73;
constexpr int kSignMagicBytes = 9;
constexpr int kSignColumnRecordBytes = 74;
constexpr int kSignMatrixRecordBytes = 97;
constexpr int kSignSheetTailBytes = 40;
constexpr int kSignSheetTailOffset = 106;  // in block 68
constexpr int16_t kMsgSignLayoutRefused = 8761;
constexpr int16_t kMsgNoSignLayoutFile = 5010;  // a file of another kind, or an empty one
constexpr int16_t kMsgSignNoTable = 42;
// The largest weight of a sign a file may hold (the editor takes 0.05 .. 20;
// the height edits make weights of height ratios).
constexpr float kSignWeightMax = 1.0e6f;

// Layout flags of the sign window and the file menu.
constexpr int32_t kSignHasColumns = 1, kSignHasMatrix = 2, kSignHasSheet = 4, kSignSheetEditorNext = 128;

#pragma pack(push, 1)
struct TSignColumnFileRecord {
  float board[6];     //  0 width, height, left, bottom, right, top
  int32_t signCount;  // 24
  float percent;      // 28
  uint8_t alignment;  // 32
  uint8_t font[41];   // 33
};
static_assert(sizeof(TSignColumnFileRecord) == kSignColumnRecordBytes);

struct TSignMatrixFileRecord {
  float board[6];     //  0
  int32_t columns;    // 24
  int32_t rows;       // 28
  float heading;      // 32
  float headingGap;   // 36
  float footerGap;    // 40
  float footer;       // 44
  float rowHeight;    // 48
  float rowGap;       // 52
  uint8_t font[41];   // 56
};
static_assert(sizeof(TSignMatrixFileRecord) == kSignMatrixRecordBytes);
#pragma pack(pop)

void PackSignColumnRecord(const TSignSetParams& p, TSignColumnFileRecord& r);
void UnpackSignColumnRecord(const TSignColumnFileRecord& r, TSignSetParams& p);
void PackSignMatrixRecord(const TSignSetParams& p, float rowHeight, float rowGap, TSignMatrixFileRecord& r);
void UnpackSignMatrixRecord(const TSignMatrixFileRecord& r, TSignSetParams& p, float& rowHeight, float& rowGap);

// The file kinds.
enum class TSignFileKind : uint8_t { kNone, kColumns, kMatrix, kSheet };

// The bytes of the three kinds from a block and the state's tables.
std::string BuildColumnSignFile(const TSignSetParams& p, const TSignColumnEntry* table);
std::string BuildMatrixSignFile(const TSignSetParams& p, float rowHeight, float rowGap,
                                const TSignMatrixColumn* table);
// The sheet file of the last layout kind (0 columns, else matrix).
std::string BuildSheetSignFile(const TSignSetParams& p, const TSignSetState& state);

// The result of reading: the kind taken (kNone for a foreign magic word or a
// refused file, see refused).
struct TSignFileRead {
  TSignFileKind kind = TSignFileKind::kNone;
  bool refused = false;
};
// Takes bytes into the block, the state (tables allocated as needed, the
// matrix's row height and gap, the last layout kind) and the layout flags;
// nothing changes unless the file is taken. The block comes out sanitised.
TSignFileRead ParseSignLayoutFile(const std::string& bytes, TSignSetParams& p, TSignSetState& state,
                                  int32_t& flags);

// The whole file name's bytes, at most one byte beyond the largest file any
// kind can have (so that a huge file reads as "too long" cheaply).
std::string ReadSignLayoutBytes(const std::string& name);
// The file dialog for ".SLA" (mode 0 open, 1 save), its folder kept in
// block 73; empty when none was chosen.
std::string AskSignLayoutFileName(int mode);
// Saves the layouts; message 42 when the table the file needs was never
// made. True when written.
bool SaveColumnSignFile(const std::string& name);
bool SaveMatrixSignFile(const std::string& name);
bool SaveSheetSignFile(const std::string& name);
