// Shared pieces of the NC program header, program end and record loop.
#include "machine/nc_header_companions.h"

#include <algorithm>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "machine/nc_blocks.h"
#include "machine/nc_dialect.h"
#include "machine/nc_comment_lines.h"
#include "machine/nc_words.h"
#include "machine/nc_preview.h"

namespace {

// Removes blanks only, not tabs or line ends; a text of nothing but blanks becomes empty.
std::string TrimRight(std::string s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  s.resize(end);
  return s;
}

// Up to three decimals, trailing zeros and a trailing point removed.
std::string Real3(float v) { return NcThreeDecimals(v); }

// WriteNcBlock gets the bare text, while a raw line has to bring its own CR LF.
void WriteLine(TNcWriterState& st, const std::string& text, bool numbered) {
  if (numbered) WriteNcBlock(st, text);
  else AppendNcText(st, text + "\r\n");
}

// The slot whose name the header shows: the dialect chosen last, or the
// run's dialect when none is recorded.
int NamedDialect(const TNcWriterState& st) {
  const int c = st.Machine.CurrentDialect;
  return c >= 0 && c <= kNcGenericDialect ? c : st.Dialect;
}

// Removes the trailing blanks of the tool's name in the record itself.
std::string TrimToolName(TToolRecord& tool) {
  // name[0] holds the length and the text starts at name[1], so name[n] is the last character. The
  // clamp keeps a length above kToolNameMax from reading past the field, and the loop stops before
  // it reaches the length byte.
  size_t n = std::min<size_t>(tool.name[0], kToolNameMax);
  while (n > 0 && tool.name[n] == ' ') --n;
  // "Fl 3  " has length 6 and is stored back as 4, so later readers of the tool table see the
  // short name too.
  tool.name[0] = static_cast<uint8_t>(n);
  return std::string(reinterpret_cast<const char*>(tool.name + 1), n);
}

}  // namespace

void CopyInsertFile(TNcWriterState& st, const std::string& fileName) {
  if (TestFileExists(fileName) != 1) return;
  TFileRec f;
  AssignFileChecked(f, fileName);
  if (ResetTextChecked(f) == 0) return;
  // Compared after each read, so an error code left from earlier work does not end the copy.
  const auto errorBefore = ErrorCode;
  std::string line;
  // The first read comes before the first end-of-file test, so the body runs once even for an
  // empty file.
  do {
    ReadLineChecked(f, line, 255);
    if (ErrorCode != errorBefore) break;  // an unreadable file would never end
    WriteNcBlock(st, line);
  } while (!plat::EofText(f));
  CloseFileChecked(f);
}

void WriteFirstToolBlock(TNcWriterState& st, const std::string& a, const std::string& b) {
  // Both fields are set before the words are formatted, because the two formatters receive nothing
  // but st.
  st.LastToolStation = st.FirstToolStation;
  st.LastSpindleSpeed = st.FirstToolSpeed;
  // Formatted in a statement of its own: within one expression C++ leaves open which of the two
  // format calls runs first, and both work on st.
  const std::string tool = FormatToolWord(st);
  WriteNcBlock(st, tool + a + FormatSpindleWord(st) + b);
  st.CoolantPending = 1;
}

std::string FormatStartPositionXY(TNcWriterState& st) {
  float x = st.Machine.StartX, y = st.Machine.StartY;
  if (!IsNcStartPositionSet(st.Machine)) {
    x = st.FirstContourStart.x;
    y = st.FirstContourStart.y;
    // This branch changes st, so call the method only for a block that is really written;
    // otherwise LastPos names a point the program never moved to.
    st.LastPos.x = RoundedToNcResolution(st, x);
    st.LastPos.y = RoundedToNcResolution(st, y);
  }
  return "X" + FormatNcNumber(st, x) + " Y" + FormatNcNumber(st, y);
}

void WriteStartPosition(TNcWriterState& st, bool withZ) {
  // A block of its own ahead of X and Y, so the tool is up before it travels sideways. LastPos.z
  // is not touched: WriteNcProgramHeader sets it to -SafeZ, the same height in the run's sign,
  // before the set-up section.
  if (withZ) WriteNcBlock(st, "G0 Z" + FormatNcNumber(st, st.Machine.SafeZ));
  WriteNcBlock(st, "G0 " + FormatStartPositionXY(st));
}

void WriteStartPositionXY(TNcWriterState& st) { WriteStartPosition(st, false); }

std::string FormatDialectNameQuoted(const TNcWriterState& st) {
  return "\"" + TrimRight(GetDialectCaption(st.Machine, NamedDialect(st))) + "\"  ";
}

void WriteToolListComments(TNcWriterState& st, const std::string& prefix, const std::string& suffix,
                           bool numbered, TNcCommentGuard guard) {
  // ToolCount may exceed the table; the smaller number keeps the index below in range.
  const int count = std::min<int>(st.ToolCount, static_cast<int>(st.ToolTable.size()));
  if (count <= 0) return;
  // The macro lines need both the dialect's row and the switch in the record of the current
  // dialect.
  const bool macroLines =
      (*st.Rows.Words).MacroWords && GetDialectRecord(st.Machine, st.Machine.CurrentDialect).MacroVariables == 1;
  for (int i = 1; i <= count; ++i) {
    // A reference, because TrimToolName shortens the name in the table itself.
    TToolRecord& tool = st.ToolTable[static_cast<size_t>(i - 1)];
    std::string k;
    // Only a tool with a ball radius gets this part: 1.5 adds " FrK=1.5", 0 adds nothing.
    if (tool.ballRadius > 0.0f) k = " FrK=" + Real3(tool.ballRadius);
    if (k.size() > 20) k.resize(20);
    const std::string name = TrimToolName(tool);
    const std::string line = "T" + std::to_string(tool.changeStation) + " FrS=" + Real3(tool.tipRadius) + k +
                             " FWi=" + Real3(tool.angle) + " SnR=" + Real3(tool.shankRadius) +
                             " FEt=" + Real3(tool.plungeDepth) + "  " + name;
    // The guard covers the description alone; run over the whole line it would also alter the
    // comment marks in prefix and suffix.
    WriteLine(st, prefix + GuardNcCommentText(guard, line) + suffix, numbered);
    if (macroLines) {
      // The number is the tool's place in the table, not its station: the third tool on station 7
      // is "T7" above but "VorschubXY3" here.
      const std::string n = std::to_string(i);
      // Feeds go out times 1000, so 1.2 is written as 1200; the spindle speed below is not scaled.
      WriteLine(st, ".VorschubXY" + n + " = " + FormatRoundedInteger(tool.feedXY * 1000.0f), numbered);
      WriteLine(st, ".VorschubZ_" + n + " = " + FormatRoundedInteger(tool.feedZ * 1000.0f), numbered);
      WriteLine(st, ".SpdDrehz__" + n + " = " + FormatRoundedInteger(tool.spindleSpeed), numbered);
    }
  }
}

void WriteRotaryDiameterComment(TNcWriterState& st, const std::string& prefix, const std::string& suffix,
                                TNcCommentGuard guard) {
  if (st.RotaryActive == 0 && st.Dialect != 74) return;
  const std::string text =
      GetMessageText(kMsgNcRotaryDiameter, -29) + NcDecimals(st.Machine.RotaryDiameter, 3, 8);
  AppendNcText(st, prefix + GuardNcCommentText(guard, text) + suffix + "\r\n");
}

void WriteProgramNoteLines(TNcWriterState& st) {
  // Has to run before the loop, which reads back the lines entered here.
  NcPreview.ProgramNotes(TrimRight(GetDialectCaption(st.Machine, NamedDialect(st))));
  for (int k = 0; k < kNcCommentLines; ++k) {
    const std::string line = GetNcCommentLine(k);
    // Lines go out as entered, with no comment marks, guard or block number added.
    if (!line.empty()) AppendNcText(st, line + "\r\n");
  }
}

void WriteWorkpiecePathHeader(TNcWriterState& st) {
  std::string folder, extension, name;
  SplitFileName(st.OutputFileName, folder, 255, extension, 255, name, 255);
  // The underscore below takes the place of the point. Name PART, extension .MPF and folder JOB
  // give "%_N_PART_MPF" and "_N_JOB_WPD"; without an extension the first line ends in "PART_".
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  AppendNcText(st, "%_N_" + name + "_" + extension + "\r\n");
  AppendNcText(st, ";$PATH=/_N_WKS_DIR/_N_" + folder + "_WPD\r\n");
}
