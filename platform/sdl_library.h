// SDL2, loaded when the real window opens (a headless run never loads it).
// The functions of SDL that the window, the sounds and the clipboard call.
#pragma once

#include <SDL.h>

#include "platform/lazy_library.h"

namespace plat {

#define TORV_SDL_FUNCTIONS(F)                                                                              \
  F(SDL_CaptureMouse) F(SDL_ClearQueuedAudio) F(SDL_CreateRenderer) F(SDL_CreateSystemCursor)              \
  F(SDL_CreateTexture) F(SDL_CreateWindow) F(SDL_DestroyRenderer) F(SDL_DestroyTexture)                    \
  F(SDL_DestroyWindow) F(SDL_FreeCursor) F(SDL_GetClipboardText) F(SDL_GetCurrentVideoDriver)              \
  F(SDL_GetError) F(SDL_GetModState) F(SDL_GetMouseState) F(SDL_GetTicks) F(SDL_GetWindowSize)             \
  F(SDL_HasClipboardText) F(SDL_InitSubSystem) F(SDL_OpenAudioDevice) F(SDL_PauseAudioDevice)              \
  F(SDL_PollEvent) F(SDL_QueueAudio) F(SDL_QuitSubSystem) F(SDL_RenderClear) F(SDL_RenderCopy)             \
  F(SDL_RenderPresent) F(SDL_SetClipboardText) F(SDL_SetCursor) F(SDL_SetHint) F(SDL_SetRenderDrawColor)   \
  F(SDL_SetWindowTitle) F(SDL_ShowCursor) F(SDL_StartTextInput) F(SDL_UpdateTexture)                       \
  F(SDL_WaitEventTimeout) F(SDL_WarpMouseInWindow) F(SDL_WasInit) F(SDL_free)

struct TSdlFunctions {
  TORV_SDL_FUNCTIONS(TORV_LAZY_SLOT)
  void Resolve(TLazyLibrary& lib) { TORV_SDL_FUNCTIONS(TORV_LAZY_RESOLVE) }
};

#undef TORV_SDL_FUNCTIONS

// libSDL2-2.0.so.0. The window says itself that it is missing (on stderr).
extern TLazyLibrary SdlLibrary;
// Its functions; all null until LoadSdl succeeded.
extern TSdlFunctions SdlCalls;
// Loads SDL2 on the first call; false (SdlLibrary.reason says why) without it.
bool LoadSdl();

}  // namespace plat
