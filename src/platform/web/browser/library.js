// The calls the game's C++ side makes into the page (page_calls.h). Each
// hands over to Module.ffPage, which page.js sets up before the game starts:
// the page keeps its state in one place and this file stays a thin list.

mergeInto(LibraryManager.library, {
  ff_js_game_clock_us: function () {
    return Module.ffPage.gameClockMicros();
  },
  ff_js_wall_ms: function () {
    return performance.now();
  },
  ff_js_page_hidden: function () {
    return Module.ffPage.hidden() ? 1 : 0;
  },
  // The game's stack is put aside (ASYNCIFY) until the page wakes it.
  ff_js_sleep: function (ms, wakeOnKey) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.ffPage.sleep(ms, wakeOnKey !== 0, wakeUp);
    });
  },
  ff_js_draw: function (rgba, x, y, w, h) {
    Module.ffPage.draw(HEAPU8.subarray(rgba, rgba + 720 * 400 * 4), x, y, w, h);
  },
  ff_js_audio_resume: function () {
    Module.ffPage.audioResume();
  },
  ff_js_audio_suspend: function () {
    Module.ffPage.audioSuspend();
  },
  ff_js_store_files: function () {
    return Module.ffPage.storeFiles() ? 1 : 0;
  },
  ff_js_layout_key: function (code, out, size) {
    stringToUTF8(Module.ffPage.layoutKey(UTF8ToString(code)), out, size);
  },
  ff_js_type_ahead: function () {
    return Module.ffPage.typeAhead();
  },
  ff_js_program_ended: function (status, message) {
    Module.ffPage.programEnded(status, UTF8ToString(message));
  },
});
