// The probe-and-mill menu, its settings form and the stored projection.
#include "machine/probe_and_mill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/codepage.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/text_records.h"
#include "frame/whole_file_save.h"
#include "machine/clamp_positions.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "machine/machine_output.h"
#include "machine/machine_run.h"
#include "machine/relief_probing.h"
#include "machine/run_tool_change.h"
#include "machine/surface_projection.h"
#include "model/drawing_file.h"
#include "model/text_job.h"
#include "platform/files.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "ui/text_files.h"

namespace {

// A popup menu runs in a loop round one TMenuState. A run makes the probe tool 99, projects the
// menu's own job, puts the projected file's name into the machine job and mills it with a shifted
// clamping Z; only a run that went through is stored, as a description followed by records. At the
// start the stored projection is copied to a job file, ready for milling without new probing. A
// job name other than startJob marks a projection in hand. On leaving, the menu's job is named and
// prepared again.
constexpr const char* kMenuTitle = "tasten & fr\x84sen";
constexpr const char* kMenuPicture = "_TASTENFRAES.BMP";
constexpr const char* kSettingsPicture = "_Taster2_B.BMP";
constexpr const char* kPictureLines[3] = {"Oberfl\x84" "che aufnehmen", "und projizierte Gravur", "fr\x84sen."};
constexpr const char* kDescriptionHead = "LANG MCG tasten & fr\x84sen\r\nProjektion erstellt ";
constexpr const char* kAskToolChange = "Werkzeug einwechseln und vermessen?";
constexpr int16_t kMsgContinueQuestion = 15;
constexpr int16_t kMsgSaveDrawing = 606;
constexpr int16_t kExportFolderBlock = 11;
constexpr int kMenuSpinRow = 12;
constexpr int16_t kMsgProbeMillHelp = 2396;
constexpr int kProbeMillHelpEntry = 8;
constexpr const char* kProbeMillDocument = "AbtFraes.DOC";

// Lives as long as one call of the menu. The clamping Z for milling is the sum of savedClampZ,
// zCorrection and offset, so savedClampZ must stay the plain taught value.
struct TMenuState {
  TMachineRecord* machine = nullptr;
  TMachineJob* job = nullptr;
  float offset = 0;          // engraving offset
  float savedClampZ = 0;
  float zCorrection = 0;
  bool ran = false;          // a probe-and-mill run was made in this menu
  bool projected = false;    // and it produced a whole projection
  std::string startJob;      // the job file when the menu started
};

// Returns a reference into the record: assigning to its z changes the machine's clamping position
// itself. UsedClampPosition counts from 1.
TClampPosition& Clamp(TMachineRecord& m) { return m.clampPositions[UsedClampPosition(m) - 1]; }

std::string TrimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A file of exactly 104 bytes passes, with no records behind the description. On false the buffer
// may still hold the bytes of a file that was too short.
bool ReadStoredProjection(std::vector<uint8_t>& bytes) {
  if (!plat::ReadWholeFile(kStoredProjectionFile, bytes, uint64_t(1) << 31)) return false;
  return bytes.size() >= size_t(kProjectionDescriptionBytes);
}

// Changes only the six values listed in rows; everything else in s, such as the field's corners,
// keeps what was loaded.
void EditProbeAndMillSettings(TProbingSettings& s) {
  TInputField fields[kInputFieldEntries];
  struct TRow {
    int16_t caption;
    int index;
    float lower, upper;
  };
  const TRow rows[6] = {{kMsgProfileCentreX, kProbeCentreX, -9999, 9999},
                        {kMsgProfileCentreY, kProbeCentreY, -9999, 9999},
                        {kMsgProbeResolution, kProbeResolutionX, 0.01f, 99.999f},
                        {kMsgProbeMinTravel, kProbeMinTravel, 0.1f, 99.999f},
                        {kMsgProbeMaxTravel, kProbeMaxTravel, 0.1f, 99.999f},
                        {kMsgProbeLength, kProbeLength, 0.1f, 99.999f}};
  for (int i = 0; i < 6; ++i) {
    // The form must start inside its limits: a stored probe length of 0 appears as 0.1, and a
    // value that is no finite number appears as the lower limit.
    const float v = s.v[rows[i].index];
    SetMessageField(fields[i], rows[i].caption, 'S',
                    std::clamp(std::isfinite(v) ? v : rows[i].lower, rows[i].lower, rows[i].upper), rows[i].lower,
                    rows[i].upper, 8, 3, "", 0, 0);
  }
  const std::string picture = FileExistsPlain(ProgramFolderName + kSettingsPicture) ? kSettingsPicture : "";
  // 3 is the form's cancel code; s is still untouched at this point.
  if (RunInputFormWithPicture(GetMessageText(kMsgProbeAndMillTitle, -39), fields, 6, 80, 189, picture) == 3)
    return;
  for (int i = 0; i < 6; ++i) s.v[rows[i].index] = fields[i].value;
  // The greatest travel has to lie above the smallest: 5 and 2 become 5 and 5.01.
  if (!(s.v[kProbeMaxTravel] > s.v[kProbeMinTravel] + 0.01f)) s.v[kProbeMaxTravel] = s.v[kProbeMinTravel] + 0.01f;
}

// Stores after a cancel too, which then writes back the values just loaded.
void RunProbeAndMillSettings() {
  TProbingSettings s;
  LoadProbingSettings(s);
  EditProbeAndMillSettings(s);
  StoreProbingSettings(s);
}

// Teaches the clamping device with the probe as the tool. A refused probe length ends it before
// anything in the record is changed.
void RunProbeClampingDevice(TMenuState& st) {
  TMachineRecord& m = *st.machine;
  if (!UseProbeAsTool99(m)) return;
  const uint8_t method = m.toolLengthMethod;
  // The dialog runs with length method 3; the user's own method is put back before the record is
  // stored, so the switch never reaches the stored settings.
  m.toolLengthMethod = 3;
  RunClampDeviceDialog(m, st.job);
  m.toolLengthMethod = method;
  StoreMachineRecord(m);
  // The dialog may have taught a new clamping Z. Later milling starts from this copy, and
  // MillProjection also writes it back, so an old copy would undo the teaching.
  st.savedClampZ = Clamp(m).z;
  ReleaseMachineDriver(m);
}

// Mills the job now named in the machine job with the clamping Z raised by
// the correction and the engraving offset; the clamping Z is put back
// afterwards (also in block 22, which the run stores). True only when the
// run went through to its end: false after a refusal before it, a machine
// failure or the operator's stop (each reported by the run).
bool MillProjection(TMenuState& st, uint8_t mode, bool prepare) {
  TMachineRecord& m = *st.machine;
  TMachineJob& job = *st.job;
  // Built from savedClampZ and not from the present clamping Z, so that repeated runs do not add
  // up their shifts: 10 with a correction of 0.2 and an offset of -0.5 gives 9.7 each time.
  Clamp(m).z = st.savedClampZ + st.zCorrection + st.offset;
  if (prepare) PrepareMachineJob(job, false, GetClearanceOverride(m));
  bool done = job.JobState >= 0;
  // Set beforehand, so that a run refused early is not judged by the status the previous run left.
  LastMachineRunStatus = kMachineRunNotMade;
  if (done) RunMachineOutput(m, job, mode);
  done = done && LastMachineRunStatus == 0;
  // Must come before the record is stored, or the shifted Z would be kept as the clamping
  // position.
  Clamp(m).z = st.savedClampZ;
  StoreMachineRecord(m);
  if (MachineStatus != 0) {
    ReportMachineError();
    done = false;
  }
  return done;
}

// Probes and projects startJob, then mills the result. On false from the probing the machine job
// keeps its old file name, and the caller's StoreProjection leaves the stored file alone.
bool RunProbeAndMill(TMenuState& st, uint8_t mode) {
  TMachineRecord& m = *st.machine;
  if (!UseProbeAsTool99(m)) return false;
  // The menu's own job is probed, never the copy of a stored projection.
  const std::string projected = PrepareProjectedJob(st.startJob, m, st.zCorrection);
  if (MachineStatus != 0) {
    MachineStatus = 0;  // told already
    return false;
  }
  st.job->JobFileName = projected;
  return MillProjection(st, mode, true);
}

// Replaces the stored projection only when this menu's last run went through and the job names a
// projection. If the projected file cannot be read, the old stored one stays.
void StoreProjection(TMenuState& st) {
  if (!st.ran || !st.projected || st.job->JobFileName == st.startJob) return;
  std::vector<uint8_t> bytes;
  const std::string description = BuildProjectionDescription(FormatDateTimeText(), st.offset);
  bytes.assign(description.begin(), description.end());
  std::vector<uint8_t> records;
  if (!plat::ReadWholeFile(kProjectedJobFile, records, uint64_t(1) << 31)) return;
  // Cuts an incomplete record at the end: with 13-byte records, 30 bytes become 26.
  records.resize(records.size() / kVectorRecordSize * kVectorRecordSize);
  bytes.insert(bytes.end(), records.begin(), records.end());
  SaveWholeFileBytes(kStoredProjectionFile, bytes.data(), bytes.size());
}

// Overwrites just the description in front and keeps the records, which works because a
// description has a fixed length. The date is renewed together with the offset.
void RewriteProjectionDescription(const TMenuState& st) {
  std::vector<uint8_t> bytes;
  if (!ReadStoredProjection(bytes)) return;
  const std::string description = BuildProjectionDescription(FormatDateTimeText(), st.offset);
  std::memcpy(bytes.data(), description.data(), size_t(kProjectionDescriptionBytes));
  SaveWholeFileBytes(kStoredProjectionFile, bytes.data(), bytes.size());
}

// Makes the projection of an earlier session available again: its offset goes to the menu state
// and its records, without the description, to a file of their own. Without a usable stored file
// the state stays as it is.
void LoadStoredProjection(TMenuState& st) {
  std::vector<uint8_t> bytes;
  if (!ReadStoredProjection(bytes)) return;
  const std::string description(bytes.begin(), bytes.begin() + kProjectionDescriptionBytes);
  ShowPromptLine(1, FormatProjectionDescription(description), 260, 12);
  st.offset = ReadFormattedDescription(description);
  std::vector<uint8_t> records(bytes.begin() + kProjectionDescriptionBytes, bytes.end());
  records.resize(records.size() / kVectorRecordSize * kVectorRecordSize);
  const std::string copy = MakeBackupName(st.startJob);
  // The job is switched only after the copy was written; otherwise its name still equals startJob
  // and RepeatProjectedMilling refuses.
  if (SaveWholeFileBytes(copy, records.data(), records.size())) st.job->JobFileName = copy;
}

// Shows the description with its own line breaks, unlike FormatProjectionDescription, which makes
// one line of it. True only for a yes; a missing description is told and counts as no.
bool AskRepeatWithDescription() {
  const std::string description = ReadProjectionDescription();
  if (description.empty()) {
    ShowTitledMessage(kNoProjectionDataText);
    return false;
  }
  std::string shown;
  for (char c : TrimmedRight(description)) {
    if (c == '*') shown += "EintOffs=";
    else shown += c;
  }
  return AskYesNo(shown + "\r\n" + GetMessageText(kMsgContinueQuestion, -39)) == 1;
}

// Mills the projection in hand without probing. Equal names mean that neither a run nor the stored
// file has supplied one.
void RepeatProjectedMilling(TMenuState& st, uint8_t mode) {
  if (st.job->JobFileName == st.startJob) {
    ShowErrorText(kNoProjectionYetText);
    return;
  }
  // The probe may still be entered as the spindle's tool after probing. Answering no skips just
  // the change; the milling follows either way.
  if (AskYesNo(kAskToolChange) == 1) {
    RunToolChangeCommand(*st.job, *st.machine, true, true);
    ReportMachineError();
  }
  // The job now named is the projection: prepared for it, whatever the
  // machine job held before.
  MillProjection(st, mode, true);
}

void SaveProjectionAsDrawing(const std::string& description) {
  ClearDrawingArea();
  ShowPromptLine(1, "Projektion " + GetMessageText(kMsgSaveDrawing, -39), 260, 12);
  // An empty name means that no file was chosen, and nothing is written.
  const std::string name = ChooseFileInKeptFolder(kExportFolderBlock, ".SLD", 0, 1);
  if (name.empty()) return;
  WriteProjectionDrawing(name, description);
}

// The new offset goes to the state for the next repetition and into the stored description for
// later sessions. The limits of 10 either way are those ReadFormattedDescription clamps to.
void ChangeEngravingOffset(TMenuState& st) {
  float value = st.offset;
  uint8_t code = 0;
  AskSpinValue("Eint.-Offs", kMenuSpinRow, value, -10, 10, 0.1f, code);
  // A cancel or an unchanged value leaves the stored file, and so its date, alone.
  if (code == 3 || value == st.offset) return;
  st.offset = value;
  RewriteProjectionDescription(st);
}

// The help entry opens the menu's document with the writer; none when no
// writer was found. A document that is not there is said, rather than
// handed to the writer.
void OpenProbeAndMillDocument(const std::string& writer) {
  const std::string document = plat::ShippedFile(kProbeMillDocument);
  if (!plat::FileExists(document)) {
    ShowTitledMessage(GetMessageText(kMsgProbeMillDocumentMissing, -39) + "\r\n" + kProbeMillDocument);
    return;
  }
  RunProgramPumping(writer, {HostFileArgument(document)});
}

}  // namespace

// The position of a caption is the result number that RunProbeAndMillMenu switches on, so
// captions, keys and cases must be reordered together.
void BuildProbeAndMillMenu(TPopupList& list, std::string (&help)[kPopupHelpLines], bool helpOffered) {
  static const char* const kCaptions[7] = {"einrichten",       "Spannmittel",      "Eint.-Offset",
                                           "tasten + fr\x84sen", "Fr\x84swiederholung", "tasten + Grafik",
                                           "Fr\x84sProj. speich."};
  static const char* const kKeys[7] = {"Parameter",   "Spannmittel",  "WerkzFEt", "EXPORTFR",
                                       "AnwendungsDaten", "ProjNormZoom", "SPEICHE"};
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = kMenuTitle;
  for (int i = 0; i < 7; ++i) {
    list.captions[i] = kCaptions[i];
    list.names[i] = kKeys[i];
  }
  for (int i = 0; i < 3; ++i) help[i] = kPictureLines[i];
  // The list is handed the caller's array, which is why help comes in as a parameter and stands
  // beside the list in the menu loop.
  list.helpLines = help;
  if (helpOffered) {
    list.captions[kProbeMillHelpEntry - 1] = GetMessageText(kMsgProbeMillHelp, -39);
    list.names[kProbeMillHelpEntry - 1] = "KHilfe";
  }
  if (FileExistsPlain(ProgramFolderName + kMenuPicture)) SetPopupPicture(kMenuPicture, 140, 100, list);
}

// The fixed text and the 8-character offset take 57 of the 104 characters, which leaves 47 for the
// date and time; a longer date would push the offset out at the cut.
std::string BuildProjectionDescription(const std::string& dateTime, float offset) {
  std::string d = kDescriptionHead + dateTime + "\r\n*" + FormatRealText(8, 3, offset);
  d.resize(size_t(kProjectionDescriptionBytes), ' ');
  return d;
}

// Each CR LF pair gives a single " / ", since the line feed is dropped.
std::string FormatProjectionDescription(const std::string& description) {
  std::string out;
  for (char c : TrimmedRight(description)) {
    if (c == '\n') continue;
    if (c == '\r') out += " / ";
    else if (c == '*') out += "EintOffs=";
    else out += c;
  }
  return out;
}

// Reads back what BuildProjectionDescription wrote: "*  -0.500" gives -0.5. A missing star or
// eight blanks give 0.
float ReadFormattedDescription(const std::string& description) {
  const size_t star = description.find('*');
  if (star == std::string::npos) return 0;
  std::string text = description.substr(star + 1, 8);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  text = TrimmedRight(text.substr(first));
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  // The whole text must be a number: "1.5x" gives 0 and not 1.5. A readable value beyond the
  // limits is clamped, 25 to 10.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return 0;
  return std::clamp(v, -10.0f, 10.0f);
}

std::string ReadProjectionDescription() {
  std::vector<uint8_t> bytes;
  if (!ReadStoredProjection(bytes)) return "";
  return std::string(bytes.begin(), bytes.begin() + kProjectionDescriptionBytes);
}

bool UseProbeAsTool99(TMachineRecord& m) {
  TProbingSettings s;
  LoadProbingSettings(s);
  const float length = s.v[kProbeLength];
  // Written as a negation so that a NaN is refused as well; the second test catches infinity.
  if (!(length > 0) || !std::isfinite(length)) {
    ShowErrorText(kNoProbeLengthText);
    return false;
  }
  // Changes the record in memory only; it reaches the stored settings when a caller stores the
  // record.
  m.toolPlaces[kProbeTool - 1].length = length;
  m.currentTool = kProbeTool;
  m.spindleTool = kProbeTool;
  return true;
}

bool WriteProjectionDrawing(const std::string& target, const std::string& description) {
  std::vector<uint8_t> stored;
  // Read here just to tell whether there is a projection; the drawing writer takes the records
  // from the file itself, from behind the description.
  if (!ReadStoredProjection(stored)) {
    ShowTitledMessage(kNoProjectionDataText);
    return false;
  }
  // The drawing's note is kept in the Windows code page.
  std::string note = description.substr(0, size_t(kFileNoteLineChars));
  ConvertOemStringToAnsi(note);
  TFileNote head{};
  // The note line holds its length in byte 0 and the text after it, without a closing zero.
  head.lines[0][0] = uint8_t(std::min<size_t>(note.size(), size_t(kFileNoteLineChars)));
  std::memcpy(&head.lines[0][1], note.data(), head.lines[0][0]);
  return WriteSldDrawingOfRecords(kStoredProjectionFile, kProjectionDescriptionBytes, target, head);
}

// In the switch, continue shows the menu again, while break leaves the switch and then the loop.
// Each way out of the loop passes the restoring steps at the end.
void RunProbeAndMillMenu(TMachineRecord& machine, TMachineJob& job) {
  TMenuState st;
  st.machine = &machine;
  st.job = &job;
  st.savedClampZ = Clamp(machine).z;
  st.startJob = job.JobFileName;
  std::string writer;
  FindWriteProgram(writer);
  // Refused before the job or the state of the machine has been touched.
  if (machine.machineType != 2) {
    ShowErrorText(kOnlyMcgText);
    return;
  }
  LoadStoredProjection(st);
  for (;;) {
    if (CloseRequested) break;
    TPopupList list;
    std::string help[kPopupHelpLines];
    BuildProbeAndMillMenu(list, help, !writer.empty());
    ShowPopupMenu(list);
    switch (list.result) {
      case 1: RunProbeAndMillSettings(); continue;
      case 2: RunProbeClampingDevice(st); continue;
      case 3: ChangeEngravingOffset(st); continue;
      case 4:
      case 6:
        // A new projection starts without an offset; the previous value belonged to the projection
        // it replaces.
        st.offset = 0;
        st.ran = true;
        // Entries 4 and 6 take the same path through probing and projection and differ only in the
        // output mode.
        st.projected = RunProbeAndMill(st, list.result == 4 ? kOutputWholeJob : kOutputPreview);
        StoreProjection(st);
        continue;
      case 5:
        if (AskRepeatWithDescription()) RepeatProjectedMilling(st, kOutputWholeJob);
        continue;
      case 7:
        if (AskRepeatWithDescription()) SaveProjectionAsDrawing(ReadProjectionDescription());
        continue;
      case kProbeMillHelpEntry:
        // Without a writer the entry was not offered, and the result ends the menu like an unknown
        // one.
        if (!writer.empty()) {
          OpenProbeAndMillDocument(writer);
          continue;
        }
        break;
      default: break;
    }
    break;
  }
  // The name must be back before the preparation, or the caller would go on with the projection as
  // its job.
  job.JobFileName = st.startJob;
  PrepareMachineJob(job, false, GetClearanceOverride(machine));
  MachineStatus = 0;
  ClearDrawingArea();
}
