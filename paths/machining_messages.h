// Message numbers of the per-object operations, the object properties and
// the automatic machining of layers.
#pragma once

#include <cstdint>

constexpr int16_t kObjMsgMarkContours = 82;
// The linear Z course refuses a path with this number too, so a new wording of the text shows in
// both places.
constexpr int16_t kObjMsgNotFitting = 1289;
constexpr int16_t kObjMsgOnlyClosed = 1395;
constexpr int16_t kObjMsgDrilling = 1397;
constexpr int16_t kObjMsgSpiralSecond = 1399;
constexpr int16_t kObjMsgCountersink = 1403;
constexpr int16_t kObjMsgOneRecord = 1404;
constexpr int16_t kObjMsgMenuTitle = 1405;
constexpr int16_t kObjMsgObjectMenuTitle = 1431;
// Shares 1406 with the next name: both show one text, and the two cannot be separate case labels
// of one switch.
constexpr int16_t kObjMsgInsideCutOut = 1406;
constexpr int16_t kObjMsgInside = 1406;
// The same pairing for 1407.
constexpr int16_t kObjMsgOutsideCutOut = 1407;
constexpr int16_t kObjMsgOutside = 1407;
constexpr int16_t kObjMsgPocket = 1408;
constexpr int16_t kObjMsgNoMachining = 1409;
constexpr int16_t kObjMsgHoleDiameter = 1424;
constexpr int16_t kObjMsgSpiralFirstTitle = 1426;
constexpr int16_t kObjMsgPitch = 1427;
constexpr int16_t kObjMsgCounterboreDepth = 1428;
constexpr int16_t kObjMsgCountersinkDiameter = 1429;
constexpr int16_t kObjMsgConeAngle = 1430;
constexpr int16_t kObjMsgSpiralFirst = 1432;
// Also the number behind the caption of the parameter button in the machining method dialog.
constexpr int16_t kObjMsgParameters = 1456;
constexpr int16_t kObjMsgCountersinkTooSmall = 1558;
constexpr int16_t kObjMsgToolOfTable = 1782;
constexpr int16_t kObjMsgPerPassWarning = 2032;
constexpr int16_t kObjMsgHelpFirst = 2205;
// Two names for 2699; a different text for one of them needs a number of its own.
constexpr int16_t kObjMsgTabTitle = 2699;
constexpr int16_t kObjMsgValuesTitle = 2699;
constexpr int16_t kObjMsgTabCount = 3388;
constexpr int16_t kObjMsgTabAngle = 3389;
constexpr int16_t kObjMsgTabWidth = 3390;
constexpr int16_t kObjMsgTabHeight = 3391;
constexpr int16_t kObjMsgDepthRaised = 5731;
// Both names stand for 5732.
constexpr int16_t kObjMsgOnTheLine = 5732;
constexpr int16_t kObjMsgLine = 5732;
