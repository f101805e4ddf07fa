# The page: the same game built by emscripten (`make web`, through emcmake).
# Included from CMakeLists.txt once fingerfall_core is defined; the page's
# files go to FF_WEB_OUT (build-web/ from the Makefile): index.html, the
# page's script modules (FF_WEB_SCRIPTS), sound.js, fingerfall.js,
# fingerfall.wasm, sw.js, manifest.json, the icons and the paragraph files.
if(NOT FF_WEB_OUT)
  set(FF_WEB_OUT ${CMAKE_BINARY_DIR}/page)
endif()

# The program ends its runs by exception (a signal's ProgramExit), so
# exceptions are on everywhere.
target_compile_options(fingerfall_core PUBLIC -fexceptions)

set(FF_WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
add_executable(fingerfall_web ${CMAKE_SOURCE_DIR}/src/main_web.cpp ${FF_WEB_DIR}/browser/web_platform.cpp)
target_link_libraries(fingerfall_web PRIVATE fingerfall_core)
set_target_properties(fingerfall_web PROPERTIES OUTPUT_NAME fingerfall SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${FF_WEB_OUT})
set(FF_WEB_EXPORTS _main _ff_web_key _ff_web_audio_started _ff_web_render_audio _ff_web_cells
  _ff_web_awaiting_key _ff_web_save _ff_web_merge_hall _ff_web_stored _ff_web_file_name _ff_web_scratch _ff_web_check_name
  _ff_web_file_layout _ff_web_check_file _ff_web_load_file _ff_web_game_in_progress _ff_web_focus_lost
  _ff_web_monochrome _ff_web_restart _ff_web_layout _ff_web_choose_layout _ff_web_read_history _ff_web_layouts
  _ff_web_progress _ff_web_history_layout _ff_web_check_history _ff_web_merge_history)
string(REPLACE ";" "," FF_WEB_EXPORTS "${FF_WEB_EXPORTS}")
target_link_options(fingerfall_web PRIVATE
  -fexceptions
  # The game's blocking waits become browser sleeps: only ff_js_sleep puts
  # the stack aside.
  -sASYNCIFY -sASYNCIFY_IMPORTS=[ff_js_sleep]
  # The optimiser would otherwise fold every function called from one place
  # into its caller: the menu became one function of 72 KB, with ASYNCIFY's
  # code around each of its calls. It is on the stack while the game waits at
  # the menu, so the browser compiled it again with its optimising compiler
  # after a minute there: a third of a second of the tab's CPU when it should
  # be idle. Small functions are still folded in.
  -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=100
  --js-library ${FF_WEB_DIR}/browser/library.js
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=[${FF_WEB_EXPORTS}]
  -sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString,addRunDependency,removeRunDependency]
  # The page shows its own messages; emscripten's exit-runtime code is not needed.
  -sEXIT_RUNTIME=0)
set_property(TARGET fingerfall_web APPEND PROPERTY LINK_DEPENDS ${FF_WEB_DIR}/browser/library.js)

# The page's own files and the paragraph files (one for each keyboard
# layout; page.js names them all), copied beside the program; the icons
# drawn from the project's icon; the service worker told every file the page
# is made of.
file(GLOB FF_WEB_PARAGRAPH_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/FF-P*.TYP)
# The page's script, one module for each of its parts: page.js joins them
# to the game, progress.js draws the progress below it, speech.js puts the
# screen's words where a screen reader reads them.
set(FF_WEB_SCRIPTS page.js game.js status.js storage.js clock.js screen.js audio.js keys.js layout.js files.js
  progress.js speech.js)
list(TRANSFORM FF_WEB_SCRIPTS PREPEND ${FF_WEB_DIR}/page/)
set(FF_WEB_FILES)
foreach(source ${FF_WEB_SCRIPTS}
    ${FF_WEB_DIR}/page/sound.js ${FF_WEB_DIR}/page/manifest.json ${CMAKE_SOURCE_DIR}/data/fingerfall.svg
    ${FF_WEB_PARAGRAPH_FILES})
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${FF_WEB_OUT}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${FF_WEB_OUT}/${name}
    DEPENDS ${source})
  list(APPEND FF_WEB_FILES ${FF_WEB_OUT}/${name})
endforeach()
find_program(FF_RSVG_CONVERT rsvg-convert REQUIRED)
foreach(size 192 512)
  add_custom_command(OUTPUT ${FF_WEB_OUT}/icon-${size}.png
    COMMAND ${FF_RSVG_CONVERT} -w ${size} -h ${size} -o ${FF_WEB_OUT}/icon-${size}.png ${CMAKE_SOURCE_DIR}/data/fingerfall.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/data/fingerfall.svg)
  list(APPEND FF_WEB_FILES ${FF_WEB_OUT}/icon-${size}.png)
endforeach()
# index.html, pins.js and sw.js pin every other file to this build
# (tools/pin_page.py says how), once all of them are in place.
set(FF_WEB_CACHED_FILES ./ index.html pins.js fingerfall.js fingerfall.wasm)
foreach(file ${FF_WEB_FILES})
  get_filename_component(name ${file} NAME)
  list(APPEND FF_WEB_CACHED_FILES ${name})
endforeach()
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_custom_command(OUTPUT ${FF_WEB_OUT}/index.html ${FF_WEB_OUT}/pins.js ${FF_WEB_OUT}/sw.js
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/pin_page.py ${FF_WEB_OUT} ${FF_WEB_DIR}/page/index.html
    ${FF_WEB_DIR}/page/sw.js.in ${FF_WEB_CACHED_FILES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/pin_page.py ${FF_WEB_DIR}/page/index.html ${FF_WEB_DIR}/page/sw.js.in
    ${FF_WEB_FILES} fingerfall_web
  VERBATIM)
list(APPEND FF_WEB_FILES ${FF_WEB_OUT}/index.html ${FF_WEB_OUT}/pins.js ${FF_WEB_OUT}/sw.js)
add_custom_target(web_page ALL DEPENDS ${FF_WEB_FILES})
