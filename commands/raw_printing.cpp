/*
 * Hands a finished file's bytes to a print queue, or writes them under a free numbered name when
 * there is no queue to use. Choosing a device and sending a file meet in one parameter block: the
 * set-up writes the printer name there and the send reads it back. Failures travel up as false,
 * and the outermost send turns them into a message box.
 */
#include "commands/raw_printing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/print_jobs.h"
#include "frame/progress_bar.h"
#include "frame/whole_file_save.h"
#include "platform/files.h"
#include "platform/picture_codecs.h"
#include "platform/printing.h"

namespace {

constexpr int kRawPrinterBlockSize = 818;
constexpr int kRawFileNumbers = 999;
constexpr int32_t kMsgNotARolandDevice = 5109;

// A queue of the print server that can take the job: false when the name
// asks for none or the system has no queue at all.
bool HasQueueFor(const std::string& printerName) {
  if (printerName.empty() || printerName == plat::kPdfFileDestination) return false;
  // Tests just for the presence of a real queue; whether printerName is one of them is left to the
  // submit call.
  for (const plat::TPrinterDestination& d : plat::ListPrinterDestinations())
    if (!d.toFile) return true;
  return false;
}

bool KeepRawJobAsFile(const std::vector<uint8_t>& bytes) {
  const std::string name = NextRawPrintFileName();
  if (name.empty()) return false;
  if (!SaveWholeFileBytes(name, bytes.data(), bytes.size())) return false;
  // The output has ended: its bar goes before the box that names the file.
  CloseProgressBox();
  ShowTitledMessage(GetMessageLine(kRawJobKeptMessage) + "\r\n" + plat::ProgramFolder() + name);
  return true;
}

}  // namespace

std::string NextRawPrintFileName() {
  for (int n = 1; n <= kRawFileNumbers; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "DRUCK%03d.PRN", n);
    // The save's temporary name must be free too: with DRUCK001.PRN present and the temporary of
    // DRUCK002.PRN left over, the result is DRUCK003.PRN.
    const std::string temp = WholeFileTempName(name);
    if (!plat::FileExists(name) && !plat::FolderExists(name) && !plat::FileExists(temp) && !plat::FolderExists(temp))
      return name;
  }
  return "";
}

bool RawPrintFile(const std::string& fileName, const std::string& printerName) {
  std::vector<uint8_t> bytes;
  if (!plat::FileExists(fileName) || !plat::ReadFileBytes(plat::HostPathOf(fileName), bytes)) return false;
  if (!HasQueueFor(printerName)) return KeepRawJobAsFile(bytes);
  // The names are converted from the DOS code page, the job bytes are not.
  const std::string job(bytes.begin(), bytes.end());
  return plat::SubmitRawPrintJob(plat::Utf8FromDos(printerName), plat::Utf8FromDos(fileName), job) > 0;
}

bool IsRolandDevice(const std::string& name) { return name.compare(0, 6, "Roland") == 0; }

std::string RawPrinterName() {
  uint8_t block[kRawPrinterBlockSize] = {};
  GetParamBlock(kRawPrinterBlock, block, kRawPrinterBlockSize);
  const uint8_t* p = block + kRawPrinterNameOffset;
  // Byte 54 holds the length and the text starts at 55. The cap of 127 ends the read at byte 181
  // at the latest, whatever the length byte says.
  return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], kRawPrinterNameMax));
}

void ChooseRolandDevice() {
  TPrinterSetupRequest request;
  request.noSelection = 1;
  request.setUp = 1;
  if (!RunPrinterSetupDialog(request)) return;
  std::string name = GetPrinterDeviceName();
  // Another printer cannot take the Roland job: the one kept stays, and the box says so.
  if (!IsRolandDevice(name)) {
    ShowTitledMessage(name + "\r\n" + GetMessageText(kMsgNotARolandDevice, -39) + "\r\n" + RawPrinterName());
    return;
  }
  if (name.size() > size_t(kRawPrinterNameMax)) name.resize(kRawPrinterNameMax);
  uint8_t block[kRawPrinterBlockSize] = {};
  // The whole block is read first, so the write below keeps its other fields.
  GetParamBlock(kRawPrinterBlock, block, kRawPrinterBlockSize);
  uint8_t* p = block + kRawPrinterNameOffset;
  // Clears length and text, so a shorter name leaves no tail of the old one.
  std::memset(p, 0, kRawPrinterNameMax + 1);
  p[0] = uint8_t(name.size());
  std::memcpy(p + 1, name.data(), name.size());
  PutParamBlock(kRawPrinterBlock, block, kRawPrinterBlockSize);
}

void SendFileToRolandDevice(const std::string& fileName) {
  if (!RawPrintFile(fileName, RawPrinterName())) ShowTitledMessage(kPrinterErrorText);
}
