# The framework's juce_gui_extra module, compiled from a patched copy by the programs that ask for
# it: xembed-queued-call.patch keeps a host's embedding of a plug-in window from running a queued
# call on a window it has closed (the patch's header says what and why). At configure time the
# module's translation unit and the patched file are placed in the build folder, beside links to
# the rest of the module. The module's sources then name the copy for a target whose property
# ZEL3X_PATCHED_XEMBED is on, and the original for every other target (the plug-in and the
# standalone program among them). Configuration stops if the patch no longer applies (a JUCE
# upgrade): then drop or remake the patch.
#
#   set_target_properties(<test program> PROPERTIES ZEL3X_PATCHED_XEMBED ON)

include(${CMAKE_CURRENT_LIST_DIR}/PatchedCopy.cmake)

get_target_property(ZEL3X_XEMBED_MODULES juce::juce_gui_extra INTERFACE_JUCE_MODULE_PATH)
set(ZEL3X_GUI_EXTRA "${ZEL3X_XEMBED_MODULES}/juce_gui_extra")
set(ZEL3X_GUI_EXTRA_TU "${ZEL3X_GUI_EXTRA}/juce_gui_extra.cpp")
set(ZEL3X_XEMBED_FILE "native/juce_linux_XEmbedComponent.cpp")
set(ZEL3X_XEMBED_PATCH "${CMAKE_CURRENT_LIST_DIR}/xembed-queued-call.patch")
set(ZEL3X_PATCHED_GUI_EXTRA "${CMAKE_CURRENT_BINARY_DIR}/juce-patched/juce_gui_extra")

# A change of the patched file, the module's translation unit or the patch configures afresh.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${ZEL3X_GUI_EXTRA}/${ZEL3X_XEMBED_FILE}" "${ZEL3X_GUI_EXTRA_TU}" "${ZEL3X_XEMBED_PATCH}")

zel3x_patched_copy("${ZEL3X_GUI_EXTRA}/${ZEL3X_XEMBED_FILE}" "${ZEL3X_XEMBED_PATCH}"
  "${ZEL3X_PATCHED_GUI_EXTRA}/${ZEL3X_XEMBED_FILE}"
  "If this JUCE checks in its queued call that the component still exists, drop the patch (see its header); otherwise make it afresh against this file.")
configure_file("${ZEL3X_GUI_EXTRA_TU}" "${ZEL3X_PATCHED_GUI_EXTRA}/juce_gui_extra.cpp" COPYONLY)
# The copy's own includes ("juce_gui_extra.h", "misc/...", "native/...") find the module's
# originals through links, the patched file excepted.
file(GLOB module_entries RELATIVE "${ZEL3X_GUI_EXTRA}" "${ZEL3X_GUI_EXTRA}/*" "${ZEL3X_GUI_EXTRA}/native/*")
foreach(entry IN LISTS module_entries)
  if(NOT entry MATCHES "^(juce_gui_extra\\.cpp|native|${ZEL3X_XEMBED_FILE})$")
    file(CREATE_LINK "${ZEL3X_GUI_EXTRA}/${entry}" "${ZEL3X_PATCHED_GUI_EXTRA}/${entry}" SYMBOLIC)
  endif()
endforeach()

# The module's sources name the original translation unit; a target that asks for the patched
# copy gets it in its place.
get_target_property(gui_extra_sources juce::juce_gui_extra INTERFACE_SOURCES)
list(FIND gui_extra_sources "${ZEL3X_GUI_EXTRA_TU}" gui_extra_index)
if(gui_extra_index EQUAL -1)
  message(FATAL_ERROR "The juce_gui_extra module does not list ${ZEL3X_GUI_EXTRA_TU}: ${gui_extra_sources}")
endif()
list(REMOVE_AT gui_extra_sources ${gui_extra_index})
list(APPEND gui_extra_sources
  "$<IF:$<BOOL:$<TARGET_PROPERTY:ZEL3X_PATCHED_XEMBED>>,${ZEL3X_PATCHED_GUI_EXTRA}/juce_gui_extra.cpp,${ZEL3X_GUI_EXTRA_TU}>")
set_property(TARGET juce_gui_extra PROPERTY INTERFACE_SOURCES "${gui_extra_sources}")
