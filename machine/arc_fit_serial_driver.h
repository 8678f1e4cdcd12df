// A serial driver whose moves go through the arc-fitting buffer: the state
// and the overrides the text-command and the vhf controllers share. A
// driver binds the buffer to its own straight and arc senders
// (BindArcFitDriver) and says how it takes a feed (SetFeed).
#pragma once

#include "machine/arc_fit_buffer.h"
#include "machine/machine_driver.h"
#include "machine/serial_driver.h"

class TArcFitSerialDriver : public TSerialDriver {
 public:
  void MoveTo(TMachineRecord&, bool rapid, float x, float y, float z) override {
    if (!held_ || MachineStatus != 0) return;
    AddDriverMove(arc_, profile_, rapid, x, y, z);
  }
  void SetFeedXY(TMachineRecord&, float feed) override { SetFeed(feed); }
  void SetFeedZ(TMachineRecord&, float feed) override { SetFeed(feed); }
  void SwitchOutput(TMachineRecord&, float, float) override { Flush(); }
  void BeginManualMode(TMachineRecord&) override { Flush(); }

 protected:
  using TSerialDriver::TSerialDriver;

  // The feed of the next moves, in mm/s as the run gives it.
  virtual void SetFeed(float feed) = 0;
  // What the buffer holds sent, while the run holds the machine.
  void Flush() {
    if (held_) FlushPathBuffer(arc_, profile_);
  }
  // The buffer given back: what it held is dropped, and nothing more of the
  // job goes out.
  void Release() {
    ReleaseArcFitState(arc_);
    held_ = false;
  }

  TMachineRecord* record_ = nullptr;  // the run's machine, from the open on
  bool held_ = false;                 // the machine is open for the run
  TArcFitState arc_;
  TArcFitProfile profile_;
};
