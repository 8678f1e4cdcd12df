// TEMPORARY STAND-IN: see machine_control_standin.h.
#include "machine/machine_control_standin.h"

#include "ui/text_popup.h"

// Lets the popup edit a copy, so the caller's text changes only on exit code 8 and stays as it was
// otherwise.
void EditTextLineDialog(const std::string& title, const std::string& label, std::string& text, int width,
                        int maxLength) {
  std::string edited = text;
  uint8_t exitCode = 3;
  EditTextPopup(title, label, edited, exitCode, width, 0, 0, maxLength);
  if (exitCode == 8) text = edited.substr(0, size_t(maxLength));
}
