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
function(velmora_export_module_usage target)
    target_include_directories(${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE
        $<FILTER:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_MODAL_LOOPS_PERMITTED=>)
endfunction()

velmora_export_module_usage(velmora_juce)

# The program runs no nested message loop, so its sources and its model see the framework without
# modal loops and a new one does not compile. The modules are built with them only because the test
# support's waits (runDispatchLoopUntil) call into them; the test support target asks for them itself.
target_compile_definitions(velmora_juce PRIVATE JUCE_MODAL_LOOPS_PERMITTED=1)
