/*
 * Holds the program-wide variables with their values before the start sequence: empty folder
 * names, variant 0, no command, layout not done.
 */
#include "frame/program_state.h"


std::string ProgramFolderName;
bool ProgramFolderReadOnly = false;
std::string DataFolderName;
int32_t VariantCode = 0;
uint8_t VariantOptionFlag = 0;
TCommandCode CommandWord = 0;

int16_t MenuBarHeight = 51;
int16_t SidePanelLeft = 0;
int16_t DrawingAreaLastX = 0;
uint8_t ScreenModeWord = 0;
bool LayoutDone = false;
int16_t StatusBaseline = 0;
TLayoutRect MenuTitleBar;
TLayoutRect SideMenuTextArea;
TLayoutRect SideMenuIconArea;
TLayoutRect LayerBar;
TLayoutRect TopRuler;
TLayoutRect LeftRuler;
uint8_t MenuBarMode = 7;
uint8_t CommandGiven = 0;
int16_t CommandSubMode = 0;

// MaxX + 1 is the client width, so MaxX 1023 gives 974.
int CurrentLayerIconX() { return MaxX + 1 - 50; }
