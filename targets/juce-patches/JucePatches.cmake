# The framework's VST3 wrapper, compiled from a patched copy: vst3-state-sizes.patch makes the
# wrapper check the sizes in a host's state before it trusts them (the patch's header says what
# and why). At configure time the wrapper file is copied into the build folder, the patch is
# applied to the copy, and the VST3 target compiles it in place of the original. Configuration
# stops if the patch no longer applies (a JUCE upgrade): then drop or remake the patch.

include(${CMAKE_CURRENT_LIST_DIR}/PatchedCopy.cmake)

get_target_property(ZEL3X_JUCE_MODULES juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(ZEL3X_VST3_WRAPPER "${ZEL3X_JUCE_MODULES}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(ZEL3X_VST3_CLIENT_TU "${ZEL3X_JUCE_MODULES}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set(ZEL3X_VST3_PATCH "${CMAKE_CURRENT_LIST_DIR}/vst3-state-sizes.patch")
set(ZEL3X_PATCHED_CLIENT "${CMAKE_CURRENT_BINARY_DIR}/juce-patched/juce_audio_plugin_client")

# A change of the wrapper or the patch configures afresh.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZEL3X_VST3_WRAPPER}" "${ZEL3X_VST3_PATCH}")

zel3x_patched_copy("${ZEL3X_VST3_WRAPPER}" "${ZEL3X_VST3_PATCH}" "${ZEL3X_PATCHED_CLIENT}/VST3/juce_VST3_Wrapper.cpp"
  "If this JUCE checks the sizes in a host's state itself, drop the patch (see its header); otherwise make it afresh against this file.")
configure_file("${ZEL3X_VST3_CLIENT_TU}" "${ZEL3X_PATCHED_CLIENT}/juce_audio_plugin_client_VST3.cpp" COPYONLY)
# The copy's own includes ("../utility/...") find the module's originals through a link.
file(CREATE_LINK "${ZEL3X_JUCE_MODULES}/juce_audio_plugin_client/utility" "${ZEL3X_PATCHED_CLIENT}/utility" SYMBOLIC)

# The framework's VST3 client library names the original translation unit; it gets the copy
# instead.
get_target_property(client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND client_sources "${ZEL3X_VST3_CLIENT_TU}" client_index)
if(client_index EQUAL -1)
  message(FATAL_ERROR "The VST3 client library does not list ${ZEL3X_VST3_CLIENT_TU}: ${client_sources}")
endif()
list(REMOVE_AT client_sources ${client_index})
list(APPEND client_sources "${ZEL3X_PATCHED_CLIENT}/juce_audio_plugin_client_VST3.cpp")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${client_sources}")
