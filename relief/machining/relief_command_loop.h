// The relief module: a screen of its own with its side-menu pages 44-50, the
// relief picture (view kind 7) and its command loop. The main dispatcher
// enters it for 9944, 9945 and 9948 with page = code - 9900, after parking
// the selection in "VekArZw.TMP"; the loop runs until the command word is
// 9998 (leave) or 9999 (quit, passed on to the main loop) or the window is
// closed. Every relief command code of the program is a row of its table;
// codes of subsystems not built yet reach their named stand-ins.
#pragma once

#include <cstdint>

#include "relief/machining/relief_path_export.h"
#include "view/redraw.h"

// 1 while the relief loop runs.
extern uint8_t ReliefModuleFlag;
// Whether any path layer file "PLayer<n>.TMP" holds records; refreshed
// after every command that computes relief paths.
extern uint8_t ReliefPathLayersFlag;

constexpr uint16_t kReliefLeaveCommand = 9998;
constexpr uint16_t kReliefBackCommand = 9900;
constexpr int16_t kReliefEntryPage = 44;
constexpr uint8_t kReliefContrastViewKind = 8;

// Row flags of the command table.
constexpr uint8_t kReliefOutputGuard = 1;   // runs only in relief output mode 1, else message 1254
constexpr uint8_t kRefreshPathLayers = 2;   // the path-layers flag is recomputed afterwards

struct TReliefCommand {
  uint16_t first, last;   // code range, both included
  const char* operation;  // the routine the code reaches
  void (*run)();
  uint8_t flags;
};

// The loop for entry page 44, 45 or 48.
void DispatchReliefCommand(int page);
// The row that holds the code; null for codes without action.
const TReliefCommand* FindReliefCommand(uint16_t code);
// Runs one code as a pass of the loop does (guard, routine, refresh); the
// entry page decides the back command.
void RunReliefCommand(uint16_t code, int entryPage);
