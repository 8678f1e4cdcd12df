// The two quick plate jobs of the main menu: a text plate (command 37) and
// serial plates (command 36), each from a cleared drawing to the machine.
#pragma once

void RunTextPlateJob(int mode);
void RunSerialPlateJob();
