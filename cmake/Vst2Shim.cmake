# Debian's fst headers stand in for the VST2 SDK. JUCE assumes a fixed-size speaker array in
# VstSpeakerArrangement; with fst's flexible array member every VST2 plug-in corrupts the heap on load.
# This writes a patched copy into the build tree and hands that folder to JUCE.
set(_fst_header "/usr/include/pluginterfaces/fst/fst.h")
if(NOT EXISTS "${_fst_header}")
    message(FATAL_ERROR "fst.h not found: install the Debian package fst-dev (scripts/install-deps.sh)")
endif()

set(VELMORA_VST2_SHIM_DIR "${CMAKE_BINARY_DIR}/vst2shim")
set(_shim_headers "${VELMORA_VST2_SHIM_DIR}/pluginterfaces/vst2.x")
file(MAKE_DIRECTORY "${_shim_headers}")

file(READ "${_fst_header}" _fst)
string(FIND "${_fst}" "t_fstSpeakerProperties speakers[];" _flexible)
if(_flexible EQUAL -1)
    message(FATAL_ERROR "fst.h no longer declares 't_fstSpeakerProperties speakers[];': check the VST2 shim patch")
endif()
string(REPLACE "t_fstSpeakerProperties speakers[];" "t_fstSpeakerProperties speakers[8];" _fst "${_fst}")
string(REGEX REPLACE "\n[ \t]*#[ \t]*warning[^\n]*" "\n" _fst "${_fst}")

file(WRITE "${_shim_headers}/fst.h.tmp" "${_fst}")
file(COPY_FILE "${_shim_headers}/fst.h.tmp" "${_shim_headers}/fst.h" ONLY_IF_DIFFERENT)
file(REMOVE "${_shim_headers}/fst.h.tmp")
file(CONFIGURE OUTPUT "${_shim_headers}/aeffect.h"
     CONTENT "#pragma once\n#define FST2VST 1\n#define FST_DONT_DEPRECATE_UNKNOWN 1\n#include \"fst.h\"\n")
file(CONFIGURE OUTPUT "${_shim_headers}/aeffectx.h" CONTENT "#pragma once\n#include \"aeffect.h\"\n")
