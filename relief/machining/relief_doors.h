// The relief module's doors to the folders above it, which app/ fills at
// start (InstallReliefHooks): the exchange layer's readers and the program
// shell's services. The defaults read nothing and do nothing, so the relief
// module works alone.
#pragma once

#include <string>

// The exchange layer (exchange/): the NC and DXF readers.
struct TReliefExchangeDoor {
  // An NC program into vector records (target replaced; the default erases
  // it).
  void (*convertDinIsoToVectors)(const std::string& program, const std::string& target);
  // A DXF drawing into vector records with its two work files (the default
  // erases the target).
  void (*readDxfIntoVectorFiles)(const std::string& dxf, const std::string& target, const std::string& work,
                                 const std::string& lineTypes);
  // The DXF face import of the relief's import menu.
  void (*importDxfFacesRelief)();
  // The guide's DXF face import of a chosen file; false when nothing was
  // read (the default).
  bool (*importDxfFacesFile)(const std::string& fileName);
};
extern TReliefExchangeDoor ReliefExchangeDoor;

// The program shell (app/): the guide's check of the program files and its
// options menu.
struct TReliefShellDoor {
  void (*checkProgramFiles)();
  void (*optionsMenu)();
};
extern TReliefShellDoor ReliefShellDoor;
