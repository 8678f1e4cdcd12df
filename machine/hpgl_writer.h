// The HPGL-family writer: turns a vector file of tool paths into the command
// stream of a plain HPGL plotter or of one of seventeen cutting and engraving
// machines that speak a dialect of it, to a file, to a printer as a raw job
// or to the serial port. The run frame lives here (variant table and menu,
// settings check, output channel and buffer, record loop); the command forms
// of moves, speeds and arcs are in hpgl_moves, the start, tool change and end
// sequences and the variants' option dialogs in hpgl_variants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/whole_file_save.h"
#include "machine/plotter_settings.h"
#include "machine/serial_port.h"
#include "model/vector_records.h"
#include "model/curve_records.h"

// The machine variant; -1 is plain HPGL (2D).
using THpglVariant = int16_t;
constexpr THpglVariant kHpglPlainVariant = -1;

// Message numbers of the writer.
constexpr int16_t kMsgHpglPrompt = 193;
constexpr int16_t kMsgHpglMenuTitle = 1107;
constexpr int16_t kMsgHpglNoteFirst = 2210;  // 2210-2213: the menu's note
constexpr int16_t kMsgHpglParameters = 1935;
constexpr int16_t kMsgHpglInterface = 150;
constexpr int16_t kMsgHpglHelp = 1154;
constexpr int16_t kMsgSeiEngraving = 2352;
constexpr int16_t kMsgSeiToolChange = 2353;
constexpr int16_t kMsgSettingsMismatch1 = 3641;
constexpr int16_t kMsgSettingsMismatch2 = 3642;
constexpr int16_t kMsgPortatecUnit = 1611;
constexpr int16_t kHpglHelpTopic = 3109;

constexpr int kHpglMenuVariants = 18;
// The output buffer of the printer channel; a file takes larger blocks (its
// bytes are the same, the system is asked to write them far less often).
constexpr int kHpglBufferSize = 5000;
constexpr int kHpglFileBufferSize = 1 << 16;
constexpr int kHpglBlockRecords = 5000;
// Coordinates in plotter units never leave this range (a damaged job or a
// huge value is clamped, a non-finite one taken as 0).
constexpr double kHpglStepLimit = 1000000.0;

// One entry of the variant menu.
struct THpglVariantInfo {
  const char* caption;  // nullptr for the SEI entries (caption from a message)
  int16_t captionMessage;
  const char* picture;
  THpglVariant variant;
  bool zFromSurface;
  bool arcs;
  bool optionDialog;
  bool penByNumber;  // its tool change sends the station as the pen or knife number
};
// Entry n (1..18) of the menu; nullptr outside.
const THpglVariantInfo* GetHpglMenuEntry(int n);
// The entry of a variant code; nullptr for a code outside the table.
const THpglVariantInfo* FindHpglVariant(THpglVariant variant);
// The caption of a variant for the prompt line; "unbekannt" outside the table.
std::string GetHpglVariantName(THpglVariant variant);

enum THpglChannel : uint8_t { kHpglPort = 0, kHpglFile = 1, kHpglPrinter = 2 };

// The state of one run.
struct THpglJobState {
  THpglVariant variant = -1;
  TPlotterSettings settings{};
  uint8_t channel = kHpglFile;
  std::string outputName;
  // The file and printer channels write the temporary of a whole-file
  // save: the file under outputName is the old one until the job is whole.
  TWholeFileSave outSave;
  bool outOpen = false;
  std::vector<uint8_t> buffer;  // sized for the channel (none for the port)
  size_t count = 0;
  char commandText[256];        // a command put together for the port
  bool writeFailed = false;

  uint8_t lastType = 11;
  float lastX = 0, lastY = 0, lastZ = 0;
  // Relative variants keep the machine's position in whole steps, so that
  // the rounding remainder of every move is carried into the next.
  int64_t stepX = 0, stepY = 0, stepZ = 0;
  int16_t currentTool = 0;
  int16_t penNumber = 0;
  std::string toolName;
  TToolRecord tool{};
  float xyFeed = 1.0f, zFeed = 1.0f;
  float plungeDepth = 0.0f;
  float clearance = 0.5f;
  float cutZ = 0.5f;
  float spindleSpeed = 1000.0f;
  float sentSpindleSpeed = 0.0f;
  float sentSpeed = 0.0f;
  bool speedChanged = false;
  bool aborted = false;
  bool plungePending = true;
  bool firstMove = true;
  TVectorRecord pendingArc{};
  // The last point of the job as its records give it (the last position
  // above is where the machine stands, on its step grid): where an arc
  // about a centre starts.
  float jobX = 0, jobY = 0;
  // Arcs and curves of the job become the points along them.
  TCurveWalker walker;
  bool afterToolChange = false;
  bool toolSeen = false;
  bool zFromSurface = false;
  float liftHeight = 0.5f;
  // Not null: the port's characters are gathered here instead of sent (the
  // end sequence after a stop, sent as the stop's closing bytes).
  std::string* closing = nullptr;
};

// Sets up a run of the variant on the settings (lift height at least 0.5,
// channel from OutputTarget, the variant's Z convention and first type).
void InitHpglJobState(THpglJobState& st, THpglVariant variant, const TPlotterSettings& settings);

// --- entries ------------------------------------------------------------------------------------
// Export code 3109 with the variant menu.
void RunHpglVariantMenu(const std::string& inputName);
// Export code 3109 without the menu: the last variant, or the menu when none.
void RunHpglLastVariant(const std::string& inputName);
// Separator, unit and serial settings the variant needs; a mismatch is shown
// and the matching dialog opened. The run follows in every case.
void CheckHpglInterfaceSettings(THpglVariant variant);
// One run. An empty output name: the save dialog (file), "PlthDat.prn" in
// the program folder (printer) or none (port).
void WriteHpglFamilyJob(const std::string& inputName, const std::string& outputName, THpglVariant variant);
// The run after the dialogs: opens the channel, writes start, records and
// end, closes (and prints). False when the output could not be opened.
bool RunHpglJob(THpglJobState& st, const std::string& inputName);

// Opens the run's channel as a run does: the port with the settings of the
// run (not ready: aborted), or the temporary of the output file. False when
// the file could not be created (told in a box).
bool OpenHpglChannel(THpglJobState& st);

// --- output primitives -------------------------------------------------------------------------
void WriteHpglText(THpglJobState& st, const std::string& text);
void WriteHpglLine(THpglJobState& st, const std::string& text);
// Writes n characters as WriteHpglText does, without a string.
void WriteHpglChars(THpglJobState& st, const char* text, size_t n);
// Room for up to n characters straight in the buffer of a file or printer
// run (written out first when it has less); nullptr for the port or after a
// failed write. CommitHpglChars then counts the characters put there.
// Writes the buffer out; a short write sets error code 102.
void FlushHpglBuffer(THpglJobState& st);
inline char* HpglBufferRoom(THpglJobState& st, size_t n) {
  if (st.channel == kHpglPort || st.writeFailed || n >= st.buffer.size()) return nullptr;
  if (st.count >= st.buffer.size() - n) FlushHpglBuffer(st);
  if (st.writeFailed) return nullptr;
  return reinterpret_cast<char*>(st.buffer.data() + st.count);
}
inline void CommitHpglChars(THpglJobState& st, size_t n) { st.count += n; }

// --- the record loop ------------------------------------------------------------------------------
// Handles one input record.
void HandleHpglRecord(THpglJobState& st, const TVectorRecord& record);
// Reads the input in blocks and handles every record until the end, Esc or a
// serial failure (aborted).
void RunHpglRecordLoop(THpglJobState& st, const std::string& inputName);
