# JUCE's modules compile once into velmora_juce; the program, the scanner, the tests and the benchmarks
# link it and take its include directories and definitions, so none of them compiles a module again.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMORA_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)
pkg_check_modules(VELMORA_JACK REQUIRED IMPORTED_TARGET jack)
pkg_check_modules(VELMORA_LTC REQUIRED IMPORTED_TARGET ltc)
pkg_check_modules(VELMORA_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
# The plug-in image service is reached over HTTPS, which JUCE's URL class does through libcurl here.
pkg_check_modules(VELMORA_CURL REQUIRED IMPORTED_TARGET libcurl)

# A module of the framework compiled from a copy made at configure time: the installed module's source
# with its includes pointed back at the installed module, except the one file given, which comes from the
# patched text instead. Nothing else changes. Copied only when changed, so that a new configure does not
# rebuild the module.
function(velmora_compile_module_with_patched_file module file patched_text)
    get_target_property(modules_dir ${module} INTERFACE_JUCE_MODULE_PATH)
    set(installed "${modules_dir}/${module}")
    set(patched "${CMAKE_BINARY_DIR}/juce-patched/${module}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installed}/${module}.cpp" "${installed}/${file}")

    file(READ "${installed}/${module}.cpp" source)
    string(REPLACE "#include \"" "#include \"${installed}/" source "${source}")
    string(REPLACE "#include \"${installed}/${file}\"" "#include \"${file}\"" source "${source}")

    file(WRITE "${patched}.new/${file}" "${patched_text}")
    file(WRITE "${patched}.new/${module}.cpp" "${source}")
    configure_file("${patched}.new/${file}" "${patched}/${file}" COPYONLY)
    configure_file("${patched}.new/${module}.cpp" "${patched}/${module}.cpp" COPYONLY)

    get_target_property(sources ${module} INTERFACE_SOURCES)
    list(FIND sources "${installed}/${module}.cpp" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "${module}'s sources do not hold ${installed}/${module}.cpp: ${sources}")
    endif()
    list(REMOVE_AT sources ${index})
    list(INSERT sources ${index} "${patched}/${module}.cpp")
    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()

# The framework's ChildProcess (7.0.5, native/juce_posix_SharedCode.h) closes the read end of its pipe
# twice once its output was read: fclose of the stream made over the descriptor, then close of the same
# number. By then another thread may have been given that number (an X connection, a file, a socket),
# and the second close takes it from under that thread. The framework runs such a process at every
# first Desktop on a display without an XSETTINGS theme name (gsettings, for the dark-mode question):
# once in the program and once in each of its plug-ins' own copies of the framework. In the copy, the
# close happens only when no stream owns the descriptor.
function(velmora_patch_juce_core)
    get_target_property(modules_dir juce_core INTERFACE_JUCE_MODULE_PATH)
    set(file "native/juce_posix_SharedCode.h")
    file(READ "${modules_dir}/juce_core/${file}" original)
    string(REGEX MATCHALL "fclose \\(readHandle\\)" closes "${original}")
    string(REGEX REPLACE "fclose \\(readHandle\\);(\r?\n)[\r\n ]+if \\(pipeHandle != 0\\)"
                         "fclose (readHandle);\\1        else if (pipeHandle != 0)" shared_code "${original}")
    if(NOT closes STREQUAL "fclose (readHandle)" OR shared_code STREQUAL original)
        message(FATAL_ERROR "The installed JUCE's ChildProcess no longer closes its pipe as 7.0.5 did: "
                            "review the patch of ${file} in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    velmora_compile_module_with_patched_file(juce_core "${file}" "${shared_code}")
endfunction()

# The framework's own file chooser window (7.0.5, filebrowser/juce_FileChooser.cpp) is a member of the
# chooser's inner object, yet it enters its modal state to be deleted by the modal manager once
# dismissed. The chooser deletes it first when it closes; but when the manager goes while a chooser is
# open (the program's end deletes it, and the call-out boxes it owns, before the model they edit), the
# manager deletes that member and the process aborts. In the copy the window stays its chooser's.
function(velmora_patch_juce_gui_basics)
    get_target_property(modules_dir juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
    set(file "filebrowser/juce_FileChooser.cpp")
    set(handedOver "dialogBox.enterModalState (true, callback, true);")
    file(READ "${modules_dir}/juce_gui_basics/${file}" original)
    string(REGEX MATCHALL "enterModalState" entries "${original}")
    string(REPLACE "${handedOver}" "dialogBox.enterModalState (true, callback, false);" chooser "${original}")
    if(NOT entries STREQUAL "enterModalState" OR chooser STREQUAL original)
        message(FATAL_ERROR "The installed JUCE's file chooser no longer hands its window over as 7.0.5 did: "
                            "review the patch of ${file} in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    velmora_compile_module_with_patched_file(juce_gui_basics "${file}" "${chooser}")
endfunction()

velmora_patch_juce_core()
velmora_patch_juce_gui_basics()

include(${CMAKE_CURRENT_LIST_DIR}/Vst2Shim.cmake)
juce_set_vst2_sdk_path("${VELMORA_VST2_SHIM_DIR}")

add_library(velmora_juce STATIC)
target_link_libraries(velmora_juce
    PRIVATE
        juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
        juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_devices
        juce::juce_audio_formats juce::juce_audio_processors juce::juce_audio_utils juce::juce_osc
    PUBLIC
        PkgConfig::VELMORA_SYSTEM_CODECS PkgConfig::VELMORA_GTK PkgConfig::VELMORA_CURL
        Threads::Threads ${CMAKE_DL_LIBS} rt)

set(_juce_definitions
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="Velmora"
    JUCE_ALSA=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_XRANDR=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
target_compile_definitions(velmora_juce PUBLIC ${_juce_definitions})
# Audio cues offer MP3 files: the framework's basic formats read MP3 only with its own decoder switched
# on. Nothing outside the module names the format, so only the module's sources need the switch.
target_compile_definitions(velmora_juce PRIVATE JUCE_USE_MP3AUDIOFORMAT=1)
target_include_directories(velmora_juce BEFORE PRIVATE "${VELMORA_VST2_SHIM_DIR}")

# A library that compiles the modules it links privately hands its users what the modules' interface
# targets give theirs (include folders and definitions), without the modules' sources.
# The modal loop switch stays with the library: each user states its own (see below).
# The framework's warnings are the framework's: its own sources compile without any, and its folders
# are system folders to its users, so that the build's log shows only warnings of the project's code.
function(velmora_export_module_usage target)
    target_compile_options(${target} PRIVATE -w)
    target_include_directories(${target} SYSTEM INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE
        $<FILTER:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_MODAL_LOOPS_PERMITTED=>)
endfunction()

velmora_export_module_usage(velmora_juce)

# A warning the compiler gives for the framework's inline code where it is inlined into the project's
# own functions is not silenced by a system folder; the framework's core header, read first with those
# warnings off, keeps them at the framework's lines (see the header).
target_compile_options(velmora_juce INTERFACE
    "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/FrameworkCoreFirst.h")

# The program runs no nested message loop, so its sources and its model see the framework without
# modal loops and a new one does not compile. The modules are built with them only because the test
# support's waits (runDispatchLoopUntil) call into them; the test support target asks for them itself.
target_compile_definitions(velmora_juce PRIVATE JUCE_MODAL_LOOPS_PERMITTED=1)
