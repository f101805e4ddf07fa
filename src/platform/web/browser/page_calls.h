// The page's side of the web backend (library.js), as the C++ code calls it.
#pragma once

#include <cstdint>

extern "C" {
// The game's clock in microseconds: the browser's monotonic clock less the
// time the page was hidden.
double ff_js_game_clock_us();
// The browser's monotonic clock in milliseconds, hidden time included.
double ff_js_wall_ms();
int ff_js_page_hidden();
// Sleeps (the game's stack put aside) for `ms` milliseconds, or until a key
// arrives when `wake_on_key`, or until the page is hidden or shown again.
// A negative `ms` sleeps until the page is shown.
void ff_js_sleep(double ms, int wake_on_key);
// Shows the rectangle (x, y, w, h) of 720x400 RGBA pixels on the canvas.
void ff_js_draw(const uint8_t* rgba, int x, int y, int w, int h);
void ff_js_audio_resume();
void ff_js_audio_suspend();
// Copies the data files from the program's directory into the browser's
// storage: 1 when done now, 0 when it waits for the other tabs' saves
// (ff_web_stored follows once it is done).
int ff_js_store_files();
// The character the player's keyboard layout types on the key named by
// KeyboardEvent.code `code` (the browser's layout map), as UTF-8 into `out`
// (`size` bytes, zero-terminated; "" when the map lacks it or the browser has
// no map).
void ff_js_layout_key(const char* code, char* out, int size);
// The keys the page types ahead of the run about to start: bit 0 M (its
// monochrome control), bit 1 Space (typed before the first screen, which
// skips the title).
int ff_js_type_ahead();
// The program has ended: `message` (UTF-8, may be empty) for the page to show.
void ff_js_program_ended(int status, const char* message);
}
