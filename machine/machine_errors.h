// The one report of the direct-control status word MachineStatus (declared
// in machine_driver.h): low byte the kind, high byte a detail. The run, the
// machine menu and the probing commands call it when they are done; it
// shows the text of the kind and clears the word.
//
//   kind 1   file record not read         message 28 (error box)
//   kind 2   job not ready                message 42 (error box)
//   kind 3   serial failure n = detail    message 835 and n (error box) for
//            n up to 9 (9: a receive ended by its time limit), then the
//            words of SerialFailureText; a larger n (104: the operator's
//            Esc) shows nothing
//   kind 4   job outside the work area    message 836, CR LF and the axis
//            detail (titled OK box)
//   kind 5, 11  stopped by the operator / already told: nothing
//   kind 6 to 10  messages 837, 838, 839, 157, 1102 (error box)
//   kind 12  an output file written short  message 8 (error box)
//   others   the message "unknown machine error" (error box)
// Whatever the kind, when a stop's closing bytes (the rest of the command
// in hand, the driver's stop sequence) did not all go out
// (SerialStopUnsent), the report says so: messages 7820 and 7821 after the
// kind's own text in the kind's box, or alone (an operator's stop) in a
// titled box.
#pragma once

#include <cstdint>
#include <string>

// Messages of the report.
constexpr int16_t kMachineErrorOtherMessage = 4831;  // a kind without its own text

// The text ReportMachineError shows for a status word, and how: 0 nothing,
// 1 error box, 2 titled OK box.
struct TMachineErrorReport {
  uint8_t box = 0;
  std::string text;
};
TMachineErrorReport MachineErrorReport(uint16_t status);
// Shows the report of MachineStatus (nothing for 0) and sets it to 0.
void ReportMachineError();
