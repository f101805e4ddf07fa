# The code pages' tables, made at build time (tools/code_page_tables.py):
# each page's characters as the build machine's iconv reads them, and its
# 8x16 glyphs from the distribution's console fonts (console-data, GPL).
# Both are the build machine's, never looked for in a cross build's sysroot.
# Included by the game's build and by the fuzz targets' own:
#   ff_code_page_tables(<target>)
# adds the table to the target's sources and sets FF_CONSOLE_FONT to code
# page 437's font file.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
find_program(FF_ICONV iconv REQUIRED NO_CMAKE_FIND_ROOT_PATH)
get_filename_component(FF_CODE_PAGE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

function(ff_code_page_tables target)
  set(fonts default8x16 gr737-9x16 gr737-9x16-2 cp850-8x16 lat2-sun16 cp857-8x16 cp865-8x16 cp866-8x16 ruscii_8x16)
  set(font_args)
  set(font_files)
  foreach(font ${fonts})
    string(MAKE_C_IDENTIFIER "FF_FONT_${font}" font_var)
    find_file(${font_var} ${font}.psf.gz PATHS /usr/share/consolefonts /usr/share/kbd/consolefonts NO_DEFAULT_PATH
      NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ${font_var})
      message(FATAL_ERROR "${font}.psf.gz not found: install the console-data package")
    endif()
    list(APPEND font_args ${font}=${${font_var}})
    list(APPEND font_files ${${font_var}})
  endforeach()
  set(FF_CONSOLE_FONT ${FF_FONT_default8x16} PARENT_SCOPE)
  set(tables ${CMAKE_BINARY_DIR}/generated/code_pages.inc)
  # Make, unlike Ninja, creates no folder for a command's outputs.
  add_custom_command(OUTPUT ${tables}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${Python3_EXECUTABLE} ${FF_CODE_PAGE_ROOT}/tools/code_page_tables.py --iconv ${FF_ICONV} --out ${tables}
      ${font_args}
    DEPENDS ${FF_CODE_PAGE_ROOT}/tools/code_page_tables.py ${font_files}
    COMMENT "Making the code pages' tables from iconv and the console fonts"
    VERBATIM)
  target_sources(${target} PRIVATE ${tables})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
