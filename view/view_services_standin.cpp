// TEMPORARY STAND-IN: see view_services_standin.h.
#include "view/view_services_standin.h"

#include <algorithm>
#include <cstring>

#include "frame/messages.h"
#include "frame/not_yet_available.h"
#include "frame/param_file.h"


void (*RawPrintJobHook)(const std::string& file, const std::string& printer) = nullptr;

void PrintFileRaw(const std::string& file) {
  uint8_t name[128] = {};
  uint8_t block[182] = {};
  GetParamBlock(2, block, sizeof block);
  std::memcpy(name, block + 54, sizeof name);
  const std::string printer(reinterpret_cast<const char*>(name + 1), std::min<size_t>(name[0], 127));
  if (RawPrintJobHook == nullptr) {
    ShowTitledMessage(GetMessageText(4790, -39) + "\r\n" + printer);
    return;
  }
  RawPrintJobHook(file, printer);
}
