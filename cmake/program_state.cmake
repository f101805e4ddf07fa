cmake_minimum_required(VERSION 3.20)
# The program's shared state is a few plain structs, each one global named in
# its owner's header as `inline <type> <Name>;`. A whole program is reset by
# assigning each a fresh value in ResetProgramState (src/shell/program.cpp),
# which is what lets the tests run many programs in one process: a global
# left out of it would carry one program's values into the next. This test
# fails for any such global that the reset does not assign. Run as a test:
#   cmake -DSRC=<source>/src -P program_state.cmake
if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<source>/src -P program_state.cmake")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)
file(READ ${SRC}/shell/program.cpp program)
string(FIND "${program}" "void ResetProgramState() {" start)
if(start LESS 0)
  message(FATAL_ERROR "no ResetProgramState in src/shell/program.cpp")
endif()
string(SUBSTRING "${program}" ${start} -1 reset)
string(FIND "${reset}" "\n}" end)
string(SUBSTRING "${reset}" 0 ${end} reset)

file(GLOB_RECURSE headers ${SRC}/*.h)
set(missing "")
set(count 0)
foreach(header ${headers})
  if(header MATCHES "/src/platform/")
    continue()  # the machine's own state belongs to each backend object
  endif()
  file(STRINGS ${header} lines REGEX "^inline [A-Za-z_:]+ [A-Z][A-Za-z]*;")
  foreach(line ${lines})
    string(REGEX REPLACE "^inline [A-Za-z_:]+ ([A-Z][A-Za-z]*);.*" "\\1" name "${line}")
    math(EXPR count "${count} + 1")
    if(NOT reset MATCHES "\n  ${name} = \\{\\};")
      file(RELATIVE_PATH where ${SRC} ${header})
      string(APPEND missing "  ${name} (src/${where})\n")
    endif()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "ResetProgramState (src/shell/program.cpp) does not reset:\n${missing}")
endif()
message(STATUS "ResetProgramState resets all ${count} globals of the program")
