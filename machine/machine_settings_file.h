// The settings file page of the machine settings dialog: a machine settings
// file ".PAM" is the 4075 bytes of the machine record as they are.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_settings.h"
#include "ui/popup_list.h"

constexpr int16_t kMachineFileFolderBlock = 11;  // the folder of the file dialogs
constexpr const char* kMachineFileExtension = ".PAM";

constexpr int16_t kMsgMachineFileLoad = 1681;
constexpr int16_t kMsgMachineFileSave = 739;
constexpr int16_t kMsgMachineFileParameter = 1456;
constexpr int16_t kMsgMachineFileReset = 4870;
constexpr int16_t kMsgMachineFileWrongSize = 2955;
constexpr int16_t kMsgMachineFileNotLoaded = 2463;
constexpr int16_t kMsgMachineFileResetQuestion = 1019;
constexpr int16_t kMsgControllerFlagsTitle = 2525;
constexpr int16_t kMsgControllerFlagsCaption = 4871;
constexpr int16_t kMsgControllerFlagsLength = 1610;

constexpr int16_t kMsgMachineValuesInvalid = 5273;
constexpr int16_t kMsgMachineValuesFile = 5274;
constexpr int16_t kMsgMachineValuesReplaced = 5275;

// The check of machine settings that come from a file (a ".PAM", or block
// 22 of the parameter file), once as they are loaded: values outside their
// dialog's limits get the defaults (RepairMachineRecordValues), and one box
// names the file and the fields (messages 5273-5275). True when a value was
// replaced.
bool CheckLoadedMachineRecord(TMachineRecord& record, const std::string& fileName);

// Reads the file into the record when it is exactly one record long (and
// checks it); a file of any other size is refused with one box (messages
// 2955, 1256, 2463) and the record stays as it was. True when the record
// was read.
bool LoadMachineSettingsFile(const std::string& name, TMachineRecord& record);
// Writes the record as the file, in one piece (the old file stays whole when
// the new one cannot be written); true when saved.
bool SaveMachineSettingsFile(const std::string& name, const TMachineRecord& record);

// The popup of the page at the screen centre: load, save, reset, and for
// type 4 the vhf initialisation, for type 5 the controller flags.
void BuildMachineSettingsFileMenu(TPopupList& list, uint8_t currentType);
// Runs the popup and its entry. Loading and resetting store the record in
// block 22; saving does not; the flags entry edits the record alone.
void RunMachineSettingsFileMenu(TMachineRecord& record, uint8_t currentType);
