# Turns a PSF1 console font (gzip-compressed, 256 glyphs of 8x16) into a C++
# table of 4096 bytes: glyph by glyph, 16 rows each, the leftmost pixel in
# bit 7. Run as a script so that any build (a native one, a cross build for
# the browser) can make the table without building a tool first:
#   cmake -DFONT=default8x16.psf.gz -DOUT=font_8x16.inc -P psf_to_table.cmake
if(NOT FONT OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DFONT=<font.psf.gz> -DOUT=<table.inc> -P psf_to_table.cmake")
endif()
find_program(GZIP gzip REQUIRED)
# Ninja makes an output's folder before running its command; Make does not.
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(raw "${OUT}.psf")
execute_process(COMMAND ${GZIP} -dc "${FONT}" OUTPUT_FILE "${raw}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot decompress ${FONT}")
endif()
file(READ "${raw}" hex HEX)
file(REMOVE "${raw}")
string(LENGTH "${hex}" hex_length)
# The header: magic 36 04, a mode byte (bit 0: 512 glyphs) and the glyph height.
string(SUBSTRING "${hex}" 0 4 magic)
string(SUBSTRING "${hex}" 4 2 mode)
string(SUBSTRING "${hex}" 6 2 height)
math(EXPR mode_value "0x${mode}")
math(EXPR many "${mode_value} & 1")
if(NOT magic STREQUAL "3604" OR NOT height STREQUAL "10" OR NOT many EQUAL 0)
  message(FATAL_ERROR "${FONT} is not a PSF1 font of 256 glyphs 16 rows high")
endif()
# 4 header bytes and 4096 glyph bytes, two hex digits each.
if(hex_length LESS 8200)
  message(FATAL_ERROR "${FONT} is cut short")
endif()
set(table "")
foreach(glyph RANGE 255)
  math(EXPR at "8 + ${glyph} * 32")
  string(SUBSTRING "${hex}" ${at} 32 rows)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," rows "${rows}")
  string(APPEND table "${rows}\n")
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from ${FONT} by psf_to_table.cmake; do not edit.\n${table}")
file(RENAME "${OUT}.tmp" "${OUT}")
