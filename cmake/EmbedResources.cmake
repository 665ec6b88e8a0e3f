# velmora_embed_resources(target file...) compiles the given files of resources/ into the target as
# byte arrays in namespace BinaryResources (header "BinaryResources.h"): "splash.png" becomes
# BinaryResources::splash_png and BinaryResources::splash_pngSize.
function(velmora_embed_resources target)
    set(_dir "${CMAKE_BINARY_DIR}/generated")
    set(_header "#pragma once\n\nnamespace BinaryResources\n{\n")
    set(_source "#include \"BinaryResources.h\"\n\nnamespace BinaryResources\n{\n")

    foreach(_name IN LISTS ARGN)
        set(_file "${PROJECT_SOURCE_DIR}/resources/${_name}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_file}")
        string(MAKE_C_IDENTIFIER "${_name}" _symbol)
        file(READ "${_file}" _hex HEX)
        file(SIZE "${_file}" _size)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
        string(APPEND _header "    extern const unsigned char ${_symbol}[];\n    constexpr int ${_symbol}Size = ${_size};\n")
        string(APPEND _source "    const unsigned char ${_symbol}[] = { ${_bytes} };\n")
    endforeach()

    string(APPEND _header "}\n")
    string(APPEND _source "}\n")
    file(CONFIGURE OUTPUT "${_dir}/BinaryResources.h" CONTENT "${_header}")
    file(CONFIGURE OUTPUT "${_dir}/BinaryResources.cpp" CONTENT "${_source}")
    target_sources(${target} PRIVATE "${_dir}/BinaryResources.cpp")
    target_include_directories(${target} PRIVATE "${_dir}")
endfunction()
