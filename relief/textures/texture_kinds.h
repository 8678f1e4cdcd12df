// The relief kinds of the textures in the relief operation list: their
// entries and replays handed to the kind table (operation_dispatch.h), at
// start by the program shell and by the tests that run them.
#pragma once

void InstallReliefTextureKinds();
