// The Roland printer export: menu, parameter form and output.
#include "machine/roland_printer_export.h"

#include <algorithm>
#include <cmath>

#include "commands/raw_printing.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "machine/hpgl_writer.h"
#include "machine/plotter_settings.h"
#include "ui/help_texts.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"

// Sends the job to the printer after fixing the two settings it depends on. The writer is not
// handed the record, so separator and target must be stored before it is called, and both stay
// stored after the job. The parameter form works on the same stored record, which is how its
// values reach the output.
void RunRolandPrinterOutput(const std::string& inputName) {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  s.CoordSeparator = ',';
  s.OutputTarget = 'D';
  StorePlotterSettings(s);
  WriteHpglFamilyJob(inputName, "", kRolandVariant);
}

void EditRolandExportParameters() {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  TInputField f[kInputFieldEntries];
  SetMessageField(f[0], 220, 'S', s.ParkX, -10000, 10000, 8, 3, "", 0, 0);
  SetMessageField(f[1], 221, 'S', s.ParkY, -10000, 10000, 8, 3, "", 0, 0);
  SetMessageField(f[2], 227, 'S', s.LiftHeight, -10000, 10000, 8, 3, "", 0, 0);
  // An unusable stored unit is replaced before it is shown, and the replacement is also the
  // fallback below, so the bad value cannot be stored again.
  const float unit = IsPlotterUnitValid(s.PlotterUnit) ? s.PlotterUnit : 0.0001f;
  SetMessageField(f[3], 144, 'S', unit, 0.0001f, 0.1f, 8, 5, "", 0, 0);
  const uint8_t code = RunInputForm("Roland Export - Parameter", f, 4);
  if (code == 3 || f[kInputResultEntry].width != 1) return;
  // A finite entry is clamped, so a unit of 0.5 becomes 0.1. A NaN or infinity gives the previous
  // value; the test is needed because std::clamp lets a NaN through.
  auto real = [](const TInputField& field, float low, float high, float previous) {
    return std::isfinite(field.value) ? std::clamp(field.value, low, high) : previous;
  };
  s.ParkX = real(f[0], -10000, 10000, s.ParkX);
  s.ParkY = real(f[1], -10000, 10000, s.ParkY);
  s.LiftHeight = real(f[2], -10000, 10000, s.LiftHeight);
  s.PlotterUnit = real(f[3], 0.0001f, 0.1f, unit);
  s.CoordSeparator = ',';
  StorePlotterSettings(s);
}

void RunRolandExportMenu(const std::string& inputName) {
  for (;;) {
    // Built afresh each round, so the title is read again after a new printer was chosen.
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = int16_t(MouseY - 32);
    list.title = RawPrinterName().substr(0, 49);
    list.captions[0] = GetMessageLine(kMsgRolandChoosePrinter);
    list.names[0] = "Printer16";
    list.captions[1] = GetMessageLine(kMsgRolandParameters);
    list.names[1] = "Parameter";
    list.captions[2] = GetMessageLine(kMsgRolandOutput);
    list.names[2] = "_ROLANDDG";
    list.captions[3] = GetMessageLine(kMsgRolandHelp);
    list.names[3] = "HILFE_W";
    ShowPopupMenu(list);
    // Results count from 1, captions from 0: result 3 is captions[2], the output.
    switch (list.result) {
      case 1:
        ChooseRolandDevice();
        break;
      case 2:
        EditRolandExportParameters();
        break;
      case 3:
        RunRolandPrinterOutput(inputName);
        return;
      case 4:
        OpenHelpTopic(kRolandHelpTopic);
        break;
      default:
        return;
    }
  }
}
