// TEMPORARY STAND-IN: see machine_drivers_standin.h.
#include "machine/machine_drivers_standin.h"

#include "frame/not_yet_available.h"

namespace {

// Refuses a machine run at its opening with a message and a failure status; one shared driver
// without state serves whatever type is asked for.
class TNotYetBuiltDriver final : public TMachineDriver {
 public:
  void OpenMachine(TMachineRecord&, TMachineJob*) override {
    ShowNotYetAvailable();
    MachineStatus = kMachineStatusNotAvailable;
  }
};

}  // namespace

TMachineDriver& NotYetBuiltDriver(uint8_t) {
  static TNotYetBuiltDriver driver;
  return driver;
}
