// The settings of direct machine control: parameter block 22, also the
// content of a machine settings file ".PAM" (the 4075 bytes as they are).
//
// Packed, little-endian. Yes/no fields are 'J' or 'N'; lengths millimetres,
// feeds metres per minute, angles degrees unless said otherwise. Values that
// index tables or give string lengths are taken through the Used* readers
// below, which keep them in range; the stored bytes stay as loaded.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t kMachineBlock = 22;
constexpr int kToolPlaceCount = 99;
constexpr int kClampPositionCount = 20;

#pragma pack(push, 1)
struct TToolPlace {
  float x, y, z;
  float approachX, approachY;  // approach point in the plane
  float length;                // tool length of the tool at this place
};
static_assert(sizeof(TToolPlace) == 24);

struct TClampPosition {
  float x, y, z;
  char centreX, centreY;  // 'J' centres the job on the position
  uint8_t name[38];       // length-prefixed, up to 37 characters
};
static_assert(sizeof(TClampPosition) == 52);

struct TMachineRecord {
  uint8_t machineType;             // 0 TMachineType
  char sendStopAtClose;            // 1
  uint8_t toolPlaceCount;          // 2
  int16_t jogRepeatInterval;       // 3 ms
  float unitFactor;                // 5
  int16_t ncDialect;               // 9
  uint8_t driverOutputFile[256];   // 11 length-prefixed
  int16_t spareWord1;              // 267
  int16_t spindleSpeedOutput;      // 269
  float rapidFeed;                 // 271 m/min
  float maxFeed;                   // 275 m/min
  int16_t mcgParameterB;           // 279
  int16_t machinePageValue;        // 281
  float spindleSpeedMax;           // 283 rpm
  float spindleSpeedMin;           // 287 rpm
  char reinitAtEveryOpen;          // 291
  char probePresent;               // 292
  char surfaceOffsetOn;            // 293
  float surfaceOffset;             // 294
  char extraToolChangeCommands;    // 298
  float minMoveDistance;           // 299 mm
  float workAreaX, workAreaY, workAreaZ;  // 303
  float rangeA;                    // 315
  float stepX, stepY, stepZ, stepA;  // 319 mm (degrees for A) per motor step
  char workAreaCheck;              // 335
  float lastPositionX, lastPositionY;  // 336
  char parkAfterRun;               // 344
  float homeX, homeY, homeZ, homeA;  // 345
  float parkPageValue;             // 361
  char axisLetterX, axisLetterY, axisLetterZ, axisLetterA;  // 365
  uint8_t comPort;                 // 369 0 = export file
  uint32_t baudRate;               // 370
  char parity;                     // 374
  uint8_t stopBits;                // 375
  uint8_t dataBits;                // 376
  uint8_t handshake;               // 377
  uint8_t charDelay;               // 378 ms
  uint8_t controllerFlags[16];     // 379 length-prefixed, 15 characters '0'/'1'
  uint8_t toolLengthMethod;        // 395
  char openToolChangeFlap;         // 396
  float probeMaxTravel;            // 397
  float toolPageValue;             // 401
  float probeFeed;                 // 405 m/min
  char toolPageOption;             // 409
  float toolProbeX, toolProbeY, toolProbeZ;  // 410
  float toolProbeHeight;           // 422
  char toolChangerCheck;           // 426
  int16_t spareWord2;              // 427
  int16_t currentTool;             // 429
  int16_t replacementToolStep;     // 431
  int16_t spindleTool;             // 433
  float toolChangeTravelZ;         // 435
  TToolPlace toolPlaces[kToolPlaceCount];  // 439 places 1..99
  char spareChar1, spareChar2;     // 2815
  float spareFloats1[4];           // 2817
  float spareFloat2;               // 2833
  float rotaryRadius;              // 2837
  float spareFloats3[2];           // 2841
  float spareFloat4;               // 2849
  uint8_t currentClampPosition;    // 2853
  TClampPosition clampPositions[kClampPositionCount];  // 2854
  char copiesOn;                   // 3894
  float copiesStepX, copiesStepY;  // 3895
  int16_t copiesCountX, copiesCountY;  // 3903
  uint8_t copiesMarkMode;          // 3907
  int16_t copiesMarkTool;          // 3908 index into the tool table
  char copiesPageOption;           // 3910
  int16_t repeatCount;             // 3911
  char showTrace, traceMachineCoords, traceOption;  // 3913
  float previewAngle1, previewAngle2;  // 3916
  uint8_t previewLineStyle;        // 3924
  char suctionAtOpen, coolantAtOpen, sendSpindleSpeed;  // 3925
  float spindleDelay;              // 3928 s
  char parkWhenOpening, parkAtToolChange;  // 3932
  char controllerOption1, controllerOption2;  // 3934
  float controllerValue;           // 3936
  char keepPortOpen;               // 3940
  char controllerOption3;          // 3941
  float toolClampDelay;            // 3942 ms
  float toolChangeShiftX;          // 3946
  float rectProbeStart[4][3];      // 3950 "+X", "+Y", "-X", "-Y": X, Y, Z
  float circleProbeStart[3][4];    // 3998 X, Y, Z, angle
  float boreProbeCentreX, boreProbeCentreY, boreProbeCentreZ;  // 4046
  float probeTravel;               // 4058
  float probeTipDiameter;          // 4062
  float edgeOffsetY;               // 4066
  float probeSensorHeight;         // 4070
  char autoProbe;                  // 4074
};
#pragma pack(pop)
static_assert(sizeof(TMachineRecord) == 4075);

// Every default of the record.
void SetMachineDefaults(TMachineRecord& record);
// The defaults stored as block 22; run when the parameter file is created or
// reset.
void WriteMachineDefaults();
void ReadMachineRecord(TMachineRecord& record);   // block 22
void StoreMachineRecord(const TMachineRecord& record);

// Choosing a machine type in the type menu. A type other than the current
// one gets its presets and the rules of a type change and is set; true then
// (the caller stores the record). The current type again changes nothing,
// except that vhf chosen while vhf is the type sets every tool length to 1.0
// and the baud rate to 19200; false.
bool ChooseMachineType(TMachineRecord& record, uint8_t newType);
// Types 1 and 3 have no tool sensor nor clamping height: tool probe height
// 1.0 and Z of clamping position 1 at 0 (also when the machine menu opens).
void ApplyNoMachineRule(TMachineRecord& record);
// The serial frame of the machine type, set before the serial page shows.
void SetSerialPresets(TMachineRecord& record);
// The machine page confirmed: a tool changer switched off (count from
// non-zero to 0) takes the tool lengths from the table, all zero.
void ApplyToolChangerOff(TMachineRecord& record, uint8_t previousPlaceCount);

// Readers of values that index tables or give string lengths.
uint8_t UsedClampPosition(const TMachineRecord& record);  // 1..20, else 1
int16_t UsedCurrentTool(const TMachineRecord& record);    // 1..99, else 1
int16_t UsedSpindleTool(const TMachineRecord& record);    // 1..99, else 1
int16_t UsedCopiesMarkTool(const TMachineRecord& record); // 0..199, else 0
std::string UsedControllerFlags(const TMachineRecord& record);  // at most 15 characters
std::string UsedDriverOutputFile(const TMachineRecord& record);
// Length-prefixed text of a field, cut to what the field holds.
std::string FieldText(const uint8_t* field, size_t fieldSize);
void SetFieldText(uint8_t* field, size_t fieldSize, const std::string& text);
