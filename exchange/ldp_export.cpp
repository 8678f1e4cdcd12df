// Laser-driver project export.
// Sections: the writer; the menu and its choices.
#include "exchange/ldp_export.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/geometry_2d.h"
#include "model/vector_records.h"
#include "paths/path_blocks.h"
#include "paths/path_export.h"
#include "platform/files.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/popup_list.h"
#include "view/curves_to_lines.h"

// --- the writer --------------------------------------------------------------------------

namespace {

constexpr uint32_t kLdpDefaultColour = 0x800000;
constexpr int kLdpNameChars = 13;
constexpr int kLdpToolNameChars = 21;
constexpr int kLdpBufferRecords = 5001;

// A length-prefixed string in a field of size bytes, padded with blanks.
void PutLdpString(uint8_t* field, size_t size, const std::string& text) {
  // One byte goes to the length, so a field of 14 bytes holds at most 13 characters and longer
  // text is cut. Blanks are laid down first, so nothing stale remains behind a short text.
  assert(size >= 1);
  std::memset(field, ' ', size);
  const size_t length = std::min(text.size(), size - 1);
  field[0] = uint8_t(length);
  std::memcpy(field + 1, text.data(), length);
}

// Out-of-range values stick at the limits instead of wrapping: 40000 becomes 32767. Infinite or
// undefined values become 0, as converting them to an integer has no defined result.
int16_t RoundLdpShort(double v) {
  if (!std::isfinite(v)) return 0;
  return int16_t(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

// The tool values gathered from successive records until FillLdpEntry copies them into the table.
// They are not reset between tools, so a value that the next tool's records leave out carries over
// from the tool before.
struct TLdpKept {
  float shank = 0, tip = 0, angle = 0, ball = 0, feedZ = 0, feedXY = 0, plunge = 0, clearance = 0, speed = 0,
        life = 0, station = 0;
  uint32_t colour = kLdpDefaultColour;
  std::string name;
};

void FillLdpEntry(TLdpToolEntry& e, const TLdpKept& k) {
  e.shankRadius = k.shank;
  e.tipRadius = k.tip;
  e.ballRadius = k.ball;
  e.feedXY = k.feedXY;
  e.plungeDepth = k.plunge;
  e.clearanceHeight = k.clearance;
  TToolRecord tool{};
  tool.shankRadius = k.shank;
  tool.tipRadius = k.tip;
  tool.angle = k.angle;
  tool.ballRadius = k.ball;
  tool.plungeDepth = k.plunge;
  // The radius at depth is derived, not read: a temporary tool record takes the shape values and
  // the plunge depth, which therefore have to be set before this call.
  e.radiusAtDepth = ComputeToolRadiusAtDepth(tool);
  e.spindleSpeed = k.speed;
  e.toolLifePath = k.life;
  e.angle = RoundLdpShort(k.angle);
  e.changeStation = RoundLdpShort(k.station);
  PutLdpString(e.name, sizeof e.name, k.name.substr(0, kLdpToolNameChars));
  e.colour = k.colour;
  // The entry holds a whole number of thousandths: 1.5 becomes 1500, and anything above 32.767 is
  // held at 32767.
  e.feedZ = RoundLdpShort(double(k.feedZ) * 1000.0);
}

void PutLdpLayout(TLdpToolEntry& e) {
  const float area[4] = {LayoutArea.minCorner.x, LayoutArea.minCorner.y, LayoutArea.maxCorner.x,
                         LayoutArea.maxCorner.y};
  std::memcpy(e.layout1, area, sizeof area);
  std::memcpy(e.layout2, area, sizeof area);
}

// The name with its extension, without folder or drive.
std::string LdpBareName(const std::string& path) {
  // The colon counts as a separator too, so "C:part.ldp" gives "part.ldp".
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string TrimLdpBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// Turns the source into points, counts its tools, then writes header, name, point count, points,
// trailer, tool table and index in that order. The table comes after the points because its
// positions, counts and lengths are only known once the points have been walked through.
bool WriteLdpFile(const std::string& source, const std::string& target) {
  if (target.empty() || GetFileByteSizeQuiet(source) <= 0) return false;
  // The handed-in file stays as it was: a copy is prepared and read. The
  // project holds points only: arcs and curves go out as points on them
  // (left out they would be cuts the laser never makes).
  CopyFileConvertingRecords(source, kLdpWorkFile, 1);
  // The curves go from one work file into another; the later steps change that second file in
  // place, and it is deleted once its records are in memory.
  ConvertCurvesToLines(kLdpWorkFile, kLdpLinesFile, -1, 0);
  DeleteFileQuiet(kLdpWorkFile);
  ConvertPathsTo3D(kLdpLinesFile, 1, kLdpLiftHeight);
  SetExportHeaderValues(kLdpLinesFile, false);
  TVectorArray records;
  LoadVectorFileToBuffer(kLdpLinesFile, records);
  DeleteFileQuiet(kLdpLinesFile);
  int32_t tools = 0, closings = 0;
  // Both kinds are counted up front: the tool count goes into the header before any record is
  // walked, and the path ends are what move the export on to the next table entry.
  for (int32_t i = 0; i < records.count; ++i) {
    if (records.records[i].type == kRecTool1) ++tools;
    if (records.records[i].type == kRecPathEnd) ++closings;
  }
  // The table holds 100 tools; a file that would address more is refused whole.
  if (tools > kLdpMaxTools || closings > kLdpMaxTools) {
    FreeVectorBuffer(records);
    ShowMessageNumber(kMsgLdpTooManyTools);
    return false;
  }
  std::vector<TLdpToolEntry> entries(static_cast<size_t>(kLdpMaxTools));
  std::memset(entries.data(), 0, entries.size() * sizeof(TLdpToolEntry));
  for (int32_t i = 0; i < tools; ++i) {
    // A tool whose data never gets completed still has a blank name and the default colour in its
    // entry, not zero bytes.
    PutLdpString(entries[size_t(i)].name, sizeof entries[size_t(i)].name, "");
    entries[size_t(i)].colour = kLdpDefaultColour;
  }
  TLdpHeader header;
  std::memset(&header, 0, sizeof header);
  PutLdpString(header.title, sizeof header.title, "LDRIVER-Projekt-Datei");
  header.one1 = 1;
  header.one2 = 1;
  header.tools = uint16_t(tools);
  header.tools2 = uint16_t(tools);
  uint8_t name[14];
  // The extension counts towards the 13 characters, so "longprojectname.ldp" is stored as
  // "longprojectna".
  PutLdpString(name, sizeof name, LdpBareName(target).substr(0, kLdpNameChars));
  TLdpTrailer trailer;
  std::memset(&trailer, 0, sizeof trailer);
  trailer.owner[0] = 4;
  std::memcpy(trailer.owner + 1, "TORV", 4);

  TWholeFileSave save;
  if (!BeginWholeFileSave(save, target, WholeFileTempName(target))) {
    FreeVectorBuffer(records);
    ShowWholeFileSaveFailure(save);
    return false;
  }
  bool ok = PutWholeFileBytes(save, &header, sizeof header) && PutWholeFileBytes(save, name, sizeof name);
  uint32_t points = 0;
  // The count is still 0 here and only holds the place; the true number is written over it once
  // the points are out.
  ok = ok && PutWholeFileBytes(save, &points, sizeof points);
  std::vector<TVectorRecord> buffer;
  buffer.reserve(kLdpBufferRecords);
  // After a failed write the buffer is still emptied but nothing more is sent. The loop below also
  // ends on that failure.
  const auto flush = [&]() {
    if (ok && !buffer.empty()) ok = PutWholeFileBytes(save, buffer.data(), uint32_t(buffer.size() * sizeof(TVectorRecord)));
    buffer.clear();
  };
  TLdpKept kept;
  size_t t = 0;
  bool blockOpened = false;
  bool havePrevious = false;
  TVectorRecord previous{};
  for (int32_t i = 0; i < records.count && ok; ++i) {
    const TVectorRecord r = records.records[i];
    assert(t <= size_t(kLdpMaxTools));
    // Exactly 100 path ends are allowed, after which t is 100 and has no entry. Points that follow
    // are still written and counted, but belong to no tool.
    TLdpToolEntry* entry = t < entries.size() ? &entries[t] : nullptr;
    switch (r.type) {
      case kRecTool1: kept.shank = r.x; kept.tip = r.y; kept.angle = r.z; break;
      case kRecToolColour: kept.ball = r.x; kept.colour = uint32_t(GetRecordZInt(r)); break;
      case kRecToolName1: kept.name = GetNameRecordPiece(r); break;
      // The blanks are trimmed after joining, so those between the two pieces survive: "Mill " and
      // "3mm  " give "Mill 3mm", closed by a zero byte.
      case kRecToolName2: kept.name = TrimLdpBlanks(kept.name + GetNameRecordPiece(r)) + std::string(1, '\0'); break;
      case kRecTool6: kept.feedZ = r.z; break;
      case kRecToolFeed: kept.feedXY = r.x; kept.plunge = r.y; kept.clearance = r.z; break;
      // This record completes the tool: the entry is filled from what has been kept so far, so the
      // other tool records must come before it. Those that come later only affect the next tool.
      case kRecTool8:
        kept.speed = r.x;
        kept.life = r.y;
        kept.station = r.z;
        if (entry != nullptr) FillLdpEntry(*entry, kept);
        blockOpened = true;
        break;
      case kRecLinePoint: case kRecContourStart: case kRec3DPoint:
        // The first point after a completed tool fixes where its run begins, counted from 0 over
        // the whole file. If the first tool has 4 points, the second one starts at 4.
        if (entry != nullptr && blockOpened) {
          entry->firstPoint = points;
          entry->pointCount = 0;
          entry->pathLength = 0.0f;
          blockOpened = false;
        }
        buffer.push_back(r);
        if (buffer.size() >= size_t(kLdpBufferRecords)) flush();
        ++points;
        if (entry != nullptr) {
          ++entry->pointCount;
          // The move to a contour start is not part of the path length. Start (0,0), line to
          // (3,0), start (10,0), line to (10,4) adds up to 3 + 4 = 7. The start is still
          // remembered as the previous point, so the next line is measured from it.
          if (r.type != kRecContourStart && havePrevious) entry->pathLength += ComputeRecordDistanceXY(previous, r);
        }
        previous = r;
        havePrevious = true;
        break;
      // The path end closes the current tool's entry, and whatever follows goes to the next one.
      case kRecPathEnd:
        if (entry != nullptr) PutLdpLayout(*entry);
        ++t;
        break;
      default:
        break;
    }
  }
  FreeVectorBuffer(records);
  // The last points are usually fewer than a full buffer and must go out before the trailer.
  flush();
  if (ok) ok = PutWholeFileBytes(save, &trailer, sizeof trailer);
  if (ok && tools > 0) ok = PutWholeFileBytes(save, entries.data(), uint32_t(size_t(tools) * sizeof(TLdpToolEntry)));
  // The index has one number more than there were path ends: two of them give 0, 1, 2.
  std::vector<uint16_t> index(t + 1);
  for (size_t i = 0; i <= t; ++i) index[i] = uint16_t(i);
  if (ok) ok = PutWholeFileBytes(save, index.data(), uint32_t(index.size() * sizeof(uint16_t)));
  // Offset 54 is where the count was put, right after the header and the 14 bytes of the name. If
  // either changes size, this number must change with it, or the count would overwrite other data.
  if (ok) ok = PutWholeFileBytesAt(save, 54, &points, sizeof points);
  if (!ok) {
    ShowWholeFileSaveFailure(save);
    return false;
  }
  if (!FinishWholeFileSave(save, true)) {
    ShowWholeFileSaveFailure(save);
    return false;
  }
  return true;
}

// --- the menu and its choices ------------------------------------------------------------------

bool LdpProjectFolderExists(const std::string& path) {
  if (path.empty()) return false;
  const std::string folder = GetFileFolder(path);
  return folder.empty() || plat::FolderExists(folder);
}

std::string LdpConfiguredFileCaption(const std::string& configured) {
  // A usable name is shown cut to 49 characters; otherwise the caption asks for a file to be
  // chosen.
  if (LdpProjectFolderExists(configured)) return configured.substr(0, 49);
  return "LDP " + GetMessageText(kMsgLdpChooseFile, -39);
}

void ExportLdpWithDialog(const std::string& source) {
  const std::string name = ChooseFileInKeptFolder(kLdpExportFolderBlock, ".LDP", 0, 1);
  if (name.empty()) return;
  WriteLdpFile(source, name);
}

namespace {

// The configured file: block 51, or the menu's copy cut to a folder.
void ChooseLdpProjectFile(std::string& configured) {
  std::string name;
  RunFileDialog(GetFileFolder(configured), ".LDP", 0, name, 1);
  if (name.empty()) return;
  // Only a name whose folder exists is stored in the parameter file. Otherwise just the folder
  // part stays in the caller's copy, and the stored name is left as it was.
  if (LdpProjectFolderExists(name)) {
    configured = name;
    WriteParamNameBlock(kLdpConfiguredFileBlock, name);
  } else {
    configured = GetFileFolder(name);
  }
}

void ExportLdpToConfigured(const std::string& source, std::string& configured) {
  if (!LdpProjectFolderExists(configured)) {
    ShowMessageNumber(kMsgLdpChooseFirst);
    ChooseLdpProjectFile(configured);
    // The dialog may have been cancelled or have given an unusable folder, so the name is tested
    // again before anything is written.
    if (!LdpProjectFolderExists(configured)) return;
  }
  if (FileExistsPlain(configured)) {
    const std::string question = GetMessageText(kMsgLdpExists, -39) + "\r\n" +
                                 GetMessageText(kMsgLdpReplace, -39) + "\r\n" +
                                 GetMessageText(kMsgLdpNoWrites, -39);
    // An existing file is replaced only on the answer 1; any other answer leaves it untouched.
    if (AskYesNo(question) != 1) return;
  }
  WriteLdpFile(source, configured);
}

}  // namespace

void ExportLdpToConfiguredFile(const std::string& source) {
  std::string configured = ReadParamNameBlock(kLdpConfiguredFileBlock);
  ExportLdpToConfigured(source, configured);
}

void RunLdpExportMenu(const std::string& source) {
  std::string configured = ReadParamNameBlock(kLdpConfiguredFileBlock);
  const std::string help[kPopupHelpLines] = {GetMessageText(kMsgLdpTitle, -39), GetMessageText(kMsgLdpWithDialog, -39)};
  // Only choosing another file leads round again, so that the menu reappears with the new name in
  // its caption. The other outcomes end the menu after one pass.
  while (true) {
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = int16_t(MouseY - 32);
    list.title = GetMessageText(kMsgLdpTitle, -39);
    list.pictureName = "LANG";
    list.pictureWidth = 142;
    list.pictureHeight = 50;
    list.helpLines = help;
    // Tested afresh on each pass, since the third choice may have changed the name and with it the
    // state of the second entry.
    const bool folder = LdpProjectFolderExists(configured);
    list.captions[0] = GetMessageText(kMsgLdpWithDialog, -39);
    list.names[0] = "LANGIcon";
    list.states[0] = 1;
    list.captions[1] = GetMessageText(kMsgLdpToConfigured, -39);
    list.names[1] = "FilterLANG";
    list.states[1] = folder ? 17 : 19;
    list.captions[2] = LdpConfiguredFileCaption(configured);
    list.names[2] = "FilterLANG";
    list.states[2] = 33;
    list.result = 1;
    list.keyboardChoice = 1;
    ShowPopupMenu(list);
    if (list.result == 1) {
      ExportLdpWithDialog(source);
    } else if (list.result == 2) {
      ExportLdpToConfigured(source, configured);
    } else if (list.result == 3) {
      ChooseLdpProjectFile(configured);
      continue;
    }
    return;
  }
}
