// NC output file names and the file dialog of the NC output.
#include "machine/nc_output_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "machine/nc_dialect.h"
#include "machine/nc_settings.h"
#include "model/vector_records.h"
#include "ui/file_dialogs.h"

namespace {

// Asks for the NC output file, checks its name against the dialect's rule and remembers an
// accepted one. ChooseNcOutputFile runs the dialog and hands the name to AcceptNcOutputFileName,
// which picks the check and stores folder and name only after it passes. A refused name comes back
// empty and leaves the stored values alone.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }


}  // namespace

std::string GetNcFileFolderPart(const std::string& name) { return name.substr(0, BareNameStart(name)); }

std::string GetNcFileNamePart(const std::string& name) {
  std::string part = name.substr(BareNameStart(name));
  const size_t dot = part.rfind('.');
  // Only the last extension goes: "a.b.nc" gives "a.b".
  if (dot != std::string::npos) part.resize(dot);
  return part;
}

bool IsDigitsFileName(const std::string& name) {
  const std::string part = GetNcFileNamePart(name);
  // The test for empty is needed because all_of is true for an empty text.
  const bool ok = !part.empty() && std::all_of(part.begin(), part.end(), IsDigit);
  if (!ok) ShowTitledMessage(GetMessageText(kMsgNcDigitsName, -39) + "\r\n12345678  !");
  return ok;
}

bool IsONumberFileName(const std::string& name) {
  const std::string part = GetNcFileNamePart(name);
  // Five characters include the letter: "O1234" passes, "O12345" does not, and "O" alone passes
  // too.
  const bool ok = !part.empty() && part.size() <= 5 && (part[0] == 'O' || part[0] == 'o') &&
                  std::all_of(part.begin() + 1, part.end(), IsDigit);
  if (!ok)
    ShowTitledMessage(GetMessageText(kMsgNcONumberName, -39) + "\r\n" + GetMessageText(kMsgNcDigitsName, -39) +
                      "\r\n\"O1234\"");
  return ok;
}

std::string AcceptNcOutputFileName(const std::string& name, int dialect) {
  bool accepted = false;
  switch (ResolveNcDialect(dialect).Moves->NameRule) {
    case kNameDigits: accepted = IsDigitsFileName(name); break;
    case kNameONumber: accepted = IsONumberFileName(name); break;
    case kNameAny: accepted = !name.empty(); break;
  }
  if (!accepted) return "";
  uint8_t folder[256] = {};
  WriteNcString(folder, 255, GetNcFileFolderPart(name));
  PutParamBlock(kNcFolderBlock, folder, sizeof folder);
  TNcSettings* settings = new TNcSettings;
  // Loaded first because the whole settings are stored back; the other fields would be lost
  // otherwise.
  LoadNcSettings(*settings);
  WriteNcString(settings->LastNcFile, 255, name);
  StoreNcSettings(*settings);
  delete settings;
  return name;
}

void ChooseNcOutputFile(std::string& name, int maxLength, int dialect) {
  name.clear();
  uint8_t folder[256] = {};
  GetParamBlock(kNcFolderBlock, folder, sizeof folder);
  std::string chosen;
  RunFileDialog(ReadNcString(folder, 255), GetNcFileExtension(static_cast<int16_t>(dialect)), 10, chosen, 1);
  // A cancelled dialog names nothing: there is no name to refuse.
  if (chosen.empty()) return;
  // Cut before the check, so the rule judges the name that is really used; a negative maxLength
  // sets no limit.
  if (maxLength >= 0 && chosen.size() > static_cast<size_t>(maxLength)) chosen.resize(static_cast<size_t>(maxLength));
  name = AcceptNcOutputFileName(chosen, dialect);
}
