// Save temporaries left behind by a run that ended mid-save: finding them
// at start and asking the user about each one.
#include "commands/save_leftovers.h"

#include <algorithm>
#include <cassert>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "platform/files.h"

namespace {

constexpr int16_t kMsgLeftoverFound = 4124;
constexpr int16_t kMsgKeepOrDelete = 4125;
constexpr int16_t kMsgRescuedAs = 4126;
constexpr int16_t kMsgCannotRename = 4127;
constexpr int16_t kMsgCannotDelete = 4128;
constexpr int16_t kMsgAskAgainLater = 7250;

constexpr const char* kRescuedMark = "-gerettet";
constexpr int kMaxRescuedNumber = 999;

// A leftover the user put off (Cancel) is moved aside to its name plus
// ".$W1" .. ".$W9": the next save of the same file would write its
// temporary over the old name, and the leftover may be the only copy of
// newer work. The next start offers it again under that name.
constexpr const char* kPostponedPattern = "*.$W?";
constexpr const char* kPostponedMark = ".$W";
constexpr int kMaxPostponedNumber = 9;

// What a temporary of each kind is called and what its kept copy becomes.
struct TLeftoverKind {
  const char* pattern;    // in a searched folder
  bool programFolderOnly;
  const char* keptStem;   // nullptr: the temporary's own name without extension
  const char* keptExtension;  // nullptr: the extension of the file it stood for
};
const TLeftoverKind kLeftoverKinds[] = {
    {"*.$SL", false, nullptr, ".SLD"},
    {kParamBackupName, true, "TORV", ".PAR"},
    {"*.$$$", false, nullptr, nullptr},  // "A.HRL.$$$" of any other user's file
};

// The folders the file dialogs last used (name blocks of the settings),
// where the user's files are saved.
constexpr int16_t kSaveFolderBlocks[] = {
    9,   // drawings
    10,  // pictures saved from the views
    11,  // exports, machine files
    12,  // insert files
    13,  // reliefs
    20,  // project files
    50,  // relief exchange files
    61,  // tool tables, library pages, method files
};
// Profile curves and projects, beside the program.
constexpr const char* kProjectFolder = "PROJECT\\";

// A leftover is one when it names what it stood for: "HS01.$$$" of the
// text job in work is no user's file.
bool IsLeftover(const TLeftoverKind& kind, const std::string& name) {
  return kind.keptExtension != nullptr || !WholeFileTargetOfTemp(name).empty();
}

std::string WithBackslash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

std::string BareNameOf(const std::string& name) {
  const size_t slash = name.find_last_of("\\:");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// "A.$SL.$W1" -> "A.$SL"; any other name unchanged.
std::string WithoutPostponedMark(const std::string& name) {
  const size_t mark = name.size() >= 5 ? name.size() - 4 : std::string::npos;
  if (mark == std::string::npos || name.compare(mark, 3, kPostponedMark) != 0) return name;
  const char digit = name.back();
  return digit >= '1' && digit <= '9' ? name.substr(0, mark) : name;
}

const TLeftoverKind* KindOf(const std::string& name) {
  const std::string bare = BareNameOf(WithoutPostponedMark(name));
  for (const TLeftoverKind& kind : kLeftoverKinds)
    if (plat::WildcardMatch(kind.pattern, bare)) return &kind;
  return nullptr;
}

bool IsPostponed(const std::string& name) { return WithoutPostponedMark(name) != name; }

// Moves the leftover aside (see kPostponedPattern); an already postponed one
// stays where it is. False when it could not be moved.
bool PostponeLeftover(const std::string& leftover) {
  if (IsPostponed(leftover)) return true;
  for (int n = 1; n <= kMaxPostponedNumber; ++n) {
    const std::string name = leftover + kPostponedMark + char('0' + n);
    if (plat::FileExists(name) || plat::FolderExists(name)) continue;
    if (plat::MoveFileByName(leftover, name) == 0) {
      WriteJournalLine(0, "Zurueckgestellt " + leftover + " -> " + name);
      return true;
    }
    break;
  }
  WriteJournalLine(0, "Nicht zurueckgestellt " + leftover);
  return false;
}

}  // namespace

std::vector<std::string> ListLeftoverSaveFolders() {
  std::vector<std::string> candidates = {plat::ProgramFolder(), GetFileFolder(ReadParamNameBlock(26))};
  for (int16_t block : kSaveFolderBlocks) candidates.push_back(WithBackslash(ReadParamNameBlock(block)));
  candidates.push_back(plat::ProgramFolder() + kProjectFolder);
  for (int i = 0; i < kRecentDrawingCount; ++i) candidates.push_back(GetFileFolder(GetRecentDrawing(i)));
  std::vector<std::string> folders, hostFolders;
  for (const std::string& folder : candidates) {
    if (folder.empty() || !plat::FolderExists(folder)) continue;
    const std::string host = plat::HostPathOf(folder);
    if (std::find(hostFolders.begin(), hostFolders.end(), host) != hostFolders.end()) continue;
    hostFolders.push_back(host);
    folders.push_back(folder);
  }
  return folders;
}

std::vector<std::string> FindLeftoverSaves() {
  std::vector<std::string> found;
  const std::vector<std::string> folders = ListLeftoverSaveFolders();
  for (size_t i = 0; i < folders.size(); ++i) {
    for (const TLeftoverKind& kind : kLeftoverKinds) {
      if (kind.programFolderOnly && i != 0) continue;  // the program folder comes first
      plat::TSearchRec rec;
      int result = plat::FindFirst(folders[i] + kind.pattern, plat::kAttrArchive | plat::kAttrReadOnly, rec);
      for (; result == 0; result = plat::FindNext(rec))
        if (IsLeftover(kind, rec.name)) found.push_back(folders[i] + rec.name);
      plat::FindClose(rec);
    }
    // Leftovers put off at an earlier start, of every kind above.
    plat::TSearchRec rec;
    int result = plat::FindFirst(folders[i] + kPostponedPattern, plat::kAttrArchive | plat::kAttrReadOnly, rec);
    for (; result == 0; result = plat::FindNext(rec)) {
      if (!IsPostponed(rec.name)) continue;
      const TLeftoverKind* kind = KindOf(rec.name);
      if (kind == nullptr || (kind->programFolderOnly && i != 0)) continue;
      if (IsLeftover(*kind, WithoutPostponedMark(rec.name))) found.push_back(folders[i] + rec.name);
    }
    plat::FindClose(rec);
  }
  return found;
}

std::string MakeRescuedSaveName(const std::string& leftover) {
  const TLeftoverKind* kind = KindOf(leftover);
  assert(kind != nullptr);
  const std::string original = WithoutPostponedMark(leftover);
  const size_t slash = original.find_last_of("\\:");
  const std::string folder = slash == std::string::npos ? std::string() : original.substr(0, slash + 1);
  std::string stem = kind->keptStem != nullptr ? kind->keptStem : original.substr(folder.size());
  if (kind->keptStem == nullptr) stem = stem.substr(0, stem.find_last_of('.'));
  std::string extension = kind->keptExtension != nullptr ? kind->keptExtension : std::string();
  if (kind->keptExtension == nullptr) {  // "A.HRL.$$$": stem "A", extension ".HRL"
    const size_t dot = stem.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return std::string();
    extension = stem.substr(dot);
    stem.resize(dot);
  }
  for (int n = 1; n <= kMaxRescuedNumber; ++n) {
    const std::string name = folder + stem + kRescuedMark + (n == 1 ? std::string() : std::to_string(n)) +
                             extension;
    if (!plat::FileExists(name) && !plat::FolderExists(name)) return name;
  }
  return std::string();
}

void OfferLeftoverSaves() {
  for (const std::string& leftover : FindLeftoverSaves()) {
    const std::string question = GetMessageText(kMsgLeftoverFound, -39) + "\r\n" + leftover + "\r\n" +
                                 GetMessageText(kMsgKeepOrDelete, -39) + "\r\n" +
                                 GetMessageText(kMsgAskAgainLater, -39);
    const TYesNoCancel answer = AskYesNoCancel(question);
    if (answer == kBoxAnsweredCancel) {
      // Only an explicit No deletes: Esc or a closed box keeps it for the
      // next start.
      PostponeLeftover(leftover);
    } else if (answer == kBoxAnsweredYes) {
      const std::string kept = MakeRescuedSaveName(leftover);
      // The move refuses an existing name, so nothing is ever overwritten.
      if (!kept.empty() && plat::MoveFileByName(leftover, kept) == 0) {
        WriteJournalLine(0, "Gerettet " + leftover + " -> " + kept);
        ShowTitledMessage(GetMessageText(kMsgRescuedAs, -39) + "\r\n" + kept);
      } else {
        WriteJournalLine(0, "Nicht umbenannt " + leftover);
        ShowTitledMessage(GetMessageText(kMsgCannotRename, -39) + "\r\n" + leftover);
      }
    } else if (plat::DeleteFileByName(leftover) == 0) {
      WriteJournalLine(0, "Geloescht " + leftover);
    } else {
      WriteJournalLine(0, "Nicht geloescht " + leftover);
      ShowTitledMessage(GetMessageText(kMsgCannotDelete, -39) + "\r\n" + leftover);
    }
  }
}
