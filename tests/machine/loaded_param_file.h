// The parameter file loaded afresh for one test ("TORV.PAR" in the current
// folder, made with the machine defaults the program writes): the fixture
// installs it in its set-up and puts the previous image and defaults
// writer back in its tear-down.
#pragma once

#include "frame/param_file.h"
#include "machine/machine_settings.h"

namespace machinetest {

class TLoadedParamFile {
 public:
  // Whether the file loaded (the image is in place).
  bool Install() {
    keptImage_ = ParamImage;
    ParamImage = nullptr;
    keptHook_ = WriteMachineDefaultsHook;
    WriteMachineDefaultsHook = WriteMachineDefaults;
    LoadParamFile();
    return ParamImage != nullptr;
  }
  void Restore() {
    delete ParamImage;
    ParamImage = keptImage_;
    WriteMachineDefaultsHook = keptHook_;
  }

 private:
  TParameterImage* keptImage_ = nullptr;
  void (*keptHook_)() = nullptr;
};

// The machine record as block 22 of the image holds it.
inline TMachineRecord StoredMachineRecord() {
  TMachineRecord r;
  ReadMachineRecord(r);
  return r;
}

}  // namespace machinetest
