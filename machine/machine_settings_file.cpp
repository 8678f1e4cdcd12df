// Machine settings files: load, save, reset and the controller entries.
#include "machine/machine_settings_file.h"

#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "machine/tool_places.h"
#include "machine/vhf_driver.h"
#include "machine/machine_settings_dialog.h"
#include "model/drawing_file.h"
#include "ui/file_dialogs.h"

namespace {

// In characters. CheckLoadedMachineRecord packs the captions of the replaced fields up to this
// width.
constexpr size_t kMessageLineWidth = 39;
constexpr int kOwnExtensionDialogKind = 10;
constexpr int kOpenMode = 0, kSaveMode = 1;
constexpr uint8_t kVhfType = 4, kTextCommandType = 5;
constexpr int kControllerFlagCount = 15;

// Values of the popup's result: the entries count from 1, so the caption and picture of an entry
// sit at its value minus 1.
enum TFileEntry { kEntryLoad = 1, kEntrySave, kEntryReset, kEntryController };

// The file dialog started in the folder of block 11; the chosen folder goes
// back there. Empty when cancelled.
std::string ChooseSettingsFile(int mode) {
  std::string name;
  RunFileDialog(ReadParamNameBlock(kMachineFileFolderBlock), kMachineFileExtension, kOwnExtensionDialogKind, name,
                mode);
  // A cancelled dialog leaves the remembered folder alone; without this test an empty folder would
  // be written over it.
  if (!name.empty()) {
    std::string folder;
    GetFileNamePart(name, 'D', folder);
    WriteParamNameBlock(kMachineFileFolderBlock, folder);
  }
  return name;
}

// Works on a copy of the flags, so a refused length leaves the record as it was. The result is put
// into the record only; storing it is left to the caller.
void EditControllerFlags(TMachineRecord& record) {
  std::string flags = UsedControllerFlags(record);
  EditTextLineDialog(GetMessageLine(kMsgControllerFlagsTitle), GetMessageLine(kMsgControllerFlagsCaption), flags,
                     kControllerFlagCount, kControllerFlagCount);
  // The controller reads exactly fifteen flags: another length is refused.
  if (flags.size() != size_t(kControllerFlagCount)) {
    ShowMessageNumber(kMsgControllerFlagsLength);
    return;
  }
  SetFieldText(record.controllerFlags, sizeof record.controllerFlags, flags);
}

}  // namespace

// RepairMachineRecordValues does the replacing in the record itself and returns the message
// numbers of the captions of the fields it changed. This function only turns them into one box,
// and shows none when the list is empty.
bool CheckLoadedMachineRecord(TMachineRecord& record, const std::string& fileName) {
  const std::vector<int16_t> replaced = RepairMachineRecordValues(record);
  if (replaced.empty()) return false;
  std::string text = GetMessageLine(kMsgMachineValuesInvalid) + "\r\n" + GetMessageLine(kMsgMachineValuesFile) + " " +
                     fileName + "\r\n" + GetMessageLine(kMsgMachineValuesReplaced);
  // The captions, as many to a line as fit in a message's width.
  std::string line;
  for (const int16_t caption : replaced) {
    const std::string name = GetMessageLine(caption);
    // The 2 counts the comma and blank before the name: a line of 20 with a name of 17 gives 39
    // and stays, a name of 18 starts a new line. The test for an empty line lets a caption wider
    // than the limit stand alone instead of putting an empty line before it.
    if (!line.empty() && line.size() + 2 + name.size() > kMessageLineWidth) {
      text += "\r\n" + line + ",";
      line.clear();
    }
    line += (line.empty() ? "" : ", ") + name;
  }
  // The loop adds a line to the text only when the next caption does not fit, so the last line is
  // still waiting here.
  ShowTitledMessage(text + "\r\n" + line);
  return true;
}

// Reads into a local record and copies it over only after a full read and the check. The caller
// therefore gets either its old values or the repaired new ones, not a mixture.
bool LoadMachineSettingsFile(const std::string& name, TMachineRecord& record) {
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 0);
  if (f.state < plat::kFileInput) return false;
  bool loaded = false;
  // The file is the bare image of the structure without a header, so the length is the only test
  // of its kind. Changing the size of TMachineRecord makes existing files unloadable.
  if (GetFileSizeChecked(f) == int32_t(sizeof record)) {
    TMachineRecord read;
    if (ReadBlockChecked(f, &read, sizeof read) == sizeof read) {
      CheckLoadedMachineRecord(read, name);
      record = read;
      loaded = true;
    }
  } else {
    ShowTitledMessage(GetMessageLine(kMsgMachineFileWrongSize) + "\r\n" + GetMessageLine(kMsgMachineSettingsTitle) +
                      "\r\n" + GetMessageLine(kMsgMachineFileNotLoaded));
  }
  // Reached after a good read, a short read and a wrong size alike, so an opened file is closed on
  // each of these ways.
  CloseFileChecked(f);
  return loaded;
}

bool SaveMachineSettingsFile(const std::string& name, const TMachineRecord& record) {
  return SaveWholeFileBytes(name, &record, sizeof record);
}

void BuildMachineSettingsFileMenu(TPopupList& list, uint8_t currentType) {
  InitPopupList(list);
  // Centres by fixed offsets: with MaxX 1023 and MaxY 767 the popup goes to 512 - 60 = 452 and 384
  // - 64 = 320.
  list.x = int16_t((MaxX + 1) / 2 - 60);
  list.y = int16_t((MaxY + 1) / 2 - 64);
  list.title = GetMessageLine(kMsgMachineFileLoad) + "/" + GetMessageLine(kMsgMachineFileSave);
  const std::string parameter = GetMessageLine(kMsgMachineFileParameter);
  list.captions[kEntryLoad - 1] = parameter + " " + GetMessageLine(kMsgMachineFileLoad);
  list.names[kEntryLoad - 1] = "OEFFNEN";
  list.captions[kEntrySave - 1] = parameter + " " + GetMessageLine(kMsgMachineFileSave);
  list.names[kEntrySave - 1] = "SpeichUnter";
  list.captions[kEntryReset - 1] = parameter + " " + GetMessageLine(kMsgMachineFileReset);
  list.names[kEntryReset - 1] = "LOESCHEN";
  // Types other than 4 and 5 leave the fourth entry as InitPopupList made it.
  // RunMachineSettingsFileMenu tests the same currentType, so the entry and its action agree.
  if (currentType == kVhfType) {
    list.captions[kEntryController - 1] = "vhf-" + parameter + " INI";
    list.names[kEntryController - 1] = "AnwendungsDaten";
  } else if (currentType == kTextCommandType) {
    list.captions[kEntryController - 1] = GetMessageLine(kMsgControllerFlagsCaption);
    list.names[kEntryController - 1] = "Parameter";
  }
}

void RunMachineSettingsFileMenu(TMachineRecord& record, uint8_t currentType) {
  TPopupList list;
  BuildMachineSettingsFileMenu(list, currentType);
  ShowPopupMenu(list);
  switch (list.result) {
    case kEntryLoad: {
      const std::string name = ChooseSettingsFile(kOpenMode);
      if (name.empty()) break;
      LoadMachineSettingsFile(name, record);
      // After a refused file the record is unchanged, so this stores the values it already held.
      StoreMachineRecord(record);
      break;
    }
    case kEntrySave: {
      const std::string name = ChooseSettingsFile(kSaveMode);
      if (!name.empty()) SaveMachineSettingsFile(name, record);
      break;
    }
    case kEntryReset:
      if (AskYesNo(GetMessageLine(kMsgMachineSettingsTitle) + "\r\n" + GetMessageLine(kMsgMachineFileResetQuestion)) ==
          1) {
        // The defaults go to the stored settings, not to the record, so the record has to be read
        // again afterwards; without that the dialog would go on with the old values.
        WriteMachineDefaults();
        ReadMachineRecord(record);
      }
      break;
    case kEntryController:
      // Only marks the initialisation as pending; nothing is sent to the machine here.
      if (currentType == kVhfType) VhfInitPending = true;
      else if (currentType == kTextCommandType) EditControllerFlags(record);
      break;
    default: break;
  }
}
