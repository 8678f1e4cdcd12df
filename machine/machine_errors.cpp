// The report of the direct-control status word.
#include "machine/machine_errors.h"

#include "frame/messages.h"
#include "machine/machine_driver.h"
#include "machine/serial_port.h"

namespace {

constexpr uint8_t kNoBox = 0;
constexpr uint8_t kErrorBox = 1;
constexpr uint8_t kTitledBox = 2;
// The serial details that are failures worth a word: the port's status 1 to
// 9 (9: a receive ended by its time limit). 104 is the operator's Esc.
constexpr uint8_t kLastReportedSerialDetail = 9;
constexpr size_t kAxisDetailMax = 20;

// The detail line of a job outside the work area.
std::string AxisDetailText(uint8_t detail) {
  std::string text;
  switch (detail) {
    case 1: text = "XMin < 0!"; break;
    case 2: text = "YMin < 0!"; break;
    case 3: text = "ZMin < 0!"; break;
    case 4: text = "XMax > " + GetMessageLine(877) + "!"; break;
    case 5: text = "YMax > " + GetMessageLine(877) + "!"; break;
    case 6: text = "ZMax > " + GetMessageLine(877) + "!"; break;
    default: return "";
  }
  if (text.size() > kAxisDetailMax) text.resize(kAxisDetailMax);
  return text;
}

}  // namespace

namespace {

TMachineErrorReport KindErrorReport(uint16_t status) {
  TMachineErrorReport report;
  if (status == 0) return report;
  const uint8_t kind = uint8_t(status & 0xFF);
  const uint8_t detail = uint8_t(status >> 8);
  report.box = kErrorBox;
  switch (kind) {
    case 1: report.text = GetMessageLine(28); break;
    case 2: report.text = GetMessageLine(42); break;
    case 3:
      if (detail > kLastReportedSerialDetail) return TMachineErrorReport{};
      // The text ends in a blank before the number, which the trimmed
      // message has lost.
      // What happened, on which port, what was last sent and what the
      // machine may still hold.
      report.text = SerialFailureReport(GetMessageLine(835) + " " + std::to_string(detail), int16_t(detail));
      break;
    case 4: {
      report.box = kTitledBox;
      report.text = GetMessageLine(836);
      const std::string axis = AxisDetailText(detail);
      if (!axis.empty()) report.text += "\r\n" + axis;
      break;
    }
    case 5: case 11: return TMachineErrorReport{};  // stopped by the operator, or already told
    case 6: report.text = GetMessageLine(837); break;
    case 7: report.text = GetMessageLine(838); break;
    case 8: report.text = GetMessageLine(839); break;
    case 9: report.text = GetMessageLine(157); break;
    case 10: report.text = GetMessageLine(1102); break;
    case 12:
      // A file written short is no machine's failure: a notice naming the file.
      report.box = kTitledBox;
      report.text = GetMessageLine(8);
      if (!MachineStatusDetail.empty()) report.text += "\r\n" + MachineStatusDetail;
      break;
    default: report.text = GetMessageLine(kMachineErrorOtherMessage); break;
  }
  return report;
}

}  // namespace

TMachineErrorReport MachineErrorReport(uint16_t status) {
  TMachineErrorReport report = KindErrorReport(status);
  if (status == 0 || !SerialStopUnsent) return report;
  // The tool may stand in the work with the spindle on: never silent. On
  // its own (an operator's stop) it is a notice under the program's title,
  // as the driver's other boxes are.
  if (report.text.empty()) report.box = kTitledBox;
  if (!report.text.empty()) report.text += "\r\n";
  report.text += GetMessageLine(kMsgSerialStopUnsent) + "\r\n" + GetMessageLine(kMsgSerialStopByHand);
  return report;
}

void ReportMachineError() {
  if (MachineStatus == 0) return;
  const TMachineErrorReport report = MachineErrorReport(MachineStatus);
  if (report.box == kErrorBox) ShowErrorText(report.text);
  else if (report.box == kTitledBox) ShowTitledMessage(report.text);
  MachineStatus = 0;
  MachineStatusDetail.clear();
}
