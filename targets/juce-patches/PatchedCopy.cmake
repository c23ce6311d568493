# A patched copy of one of the framework's files, shared by the patches in this folder. The file
# is read with plain line ends (the package ships some files with CR LF; the patches are made
# against plain ones), the patch is applied exactly (no fuzz), and the copy is written to
# `destination` only when it changed, so that a new configuration compiles nothing again.
# Configuration stops when the patch no longer applies; `advice` says what to do then.

include_guard(GLOBAL)
find_program(ZEL3X_PATCH_PROGRAM patch REQUIRED)

function(zel3x_patched_copy source patch destination advice)
  file(READ "${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  get_filename_component(name "${patch}" NAME_WE)
  set(work "${CMAKE_CURRENT_BINARY_DIR}/juce-patched/work-${name}")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  file(WRITE "${work}/original.cpp" "${text}")
  execute_process(
    COMMAND "${ZEL3X_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch
            -o "${work}/patched.cpp" "${work}/original.cpp" "${patch}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${patch} no longer applies to ${source}:\n${output}\n${advice}")
  endif()
  configure_file("${work}/patched.cpp" "${destination}" COPYONLY)
  file(REMOVE_RECURSE "${work}")
endfunction()
