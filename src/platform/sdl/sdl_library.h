// SDL2, loaded at run time.
//
// SDL pulls some fifty shared libraries in with it (X11, Wayland, sound
// servers, D-Bus...). Linked at build time they are all mapped at exec, which
// costs milliseconds and page faults for a game whose sound is off and that
// plays in a terminal. So the program is compiled against SDL's headers but
// maps the library only when sound or a window is first wanted, and reaches
// it through this table of functions.
#pragma once

#include <SDL.h>

// SDL_syswm.h brings the X11 headers, and their macros, into every file that
// includes it: its one function is declared here for the table.
struct SDL_SysWMinfo;
extern "C" DECLSPEC SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

namespace ff::platform::sdl {

// Every SDL function the program calls. A backend that needs another adds it
// here; the table's member has the same name and type as the function.
#define FF_SDL_FUNCTIONS(X)  \
  X(SDL_GetError)            \
  X(SDL_SetHint)             \
  X(SDL_SetHintWithPriority) \
  X(SDL_ResetHint)           \
  X(SDL_InitSubSystem)       \
  X(SDL_QuitSubSystem)       \
  X(SDL_WasInit)             \
  X(SDL_TLSCleanup)          \
  X(SDL_OpenAudioDevice)     \
  X(SDL_CloseAudioDevice)    \
  X(SDL_PauseAudioDevice)    \
  X(SDL_GetCurrentAudioDriver)  \
  X(SDL_GetCurrentVideoDriver)  \
  X(SDL_GetDisplayUsableBounds) \
  X(SDL_CreateWindow)           \
  X(SDL_DestroyWindow)          \
  X(SDL_SetWindowMinimumSize)   \
  X(SDL_SetWindowSize)          \
  X(SDL_SetWindowPosition)      \
  X(SDL_GetWindowBordersSize)   \
  X(SDL_SetWindowIcon)          \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_FreeSurface)            \
  X(SDL_ShowCursor)             \
  X(SDL_GetGlobalMouseState)    \
  X(SDL_SetWindowFullscreen)    \
  X(SDL_GetWindowFlags)         \
  X(SDL_GetWindowSize)          \
  X(SDL_GetWindowSurface)       \
  X(SDL_GetWindowWMInfo)        \
  X(SDL_UpdateWindowSurface)    \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_FillRect)               \
  X(SDL_MapRGB)                 \
  X(SDL_ConvertPixels)          \
  X(SDL_LockSurface)            \
  X(SDL_UnlockSurface)          \
  X(SDL_StartTextInput)         \
  X(SDL_GetKeyFromScancode)     \
  X(SDL_PollEvent)              \
  X(SDL_HasEvents)              \
  X(SDL_WaitEvent)              \
  X(SDL_WaitEventTimeout)       \
  X(SDL_PushEvent)              \
  X(SDL_ShowSimpleMessageBox)

struct Library {
#define FF_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  FF_SDL_FUNCTIONS(FF_SDL_MEMBER)
#undef FF_SDL_MEMBER
};

// Maps the library and resolves every function of the table, once per
// process (safe from any thread). nullptr when the library or one of its
// functions is missing; the caller then plays mute (or reports that no window
// can be opened).
const Library* Load();

// Whether Load() has mapped the library in this process.
bool IsLoaded();

}  // namespace ff::platform::sdl
