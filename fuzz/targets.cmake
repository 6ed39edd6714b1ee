# The fuzz targets: fuzz/NAME_fuzz.cpp for each NAME below, with the libraries it links (and
# any further sources it is built with). fuzz/CMakeLists.txt builds each as a libFuzzer
# program (PX730_FUZZ=ON, clang); tests/CMakeLists.txt builds them all into the replay test
# of the ordinary test build, which feeds each its files in tests/data/fuzz/NAME/.
set(px_fuzz_targets
  config_file lid_file lia_file formatted_io script sim_line serial_reply gpib lidtool
  printer_stream)

set(px_fuzz_libraries_config_file px_formats)
set(px_fuzz_libraries_lid_file px_files)
set(px_fuzz_libraries_lia_file px_lockin)
set(px_fuzz_libraries_formatted_io px_numeric_io)
set(px_fuzz_libraries_script px_platform)
set(px_fuzz_libraries_sim_line px_sim px_link)
set(px_fuzz_libraries_serial_reply px_link)
set(px_fuzz_libraries_gpib px_link)
set(px_fuzz_libraries_lidtool px_formats px_platform)
set(px_fuzz_libraries_printer_stream px_print)

# lidtool's own main, renamed, so that the target runs the tool as its users do.
set(px_fuzz_sources_lidtool ${PROJECT_SOURCE_DIR}/tools/lidtool_main.cpp
                            ${PROJECT_SOURCE_DIR}/tools/tool_files.cpp)
set(px_fuzz_source_definitions_lidtool main=lidtoolMain)

# Adds target NAME's sources to the program prog, its entry point renamed to entry (empty:
# kept as LLVMFuzzerTestOneInput), and links its libraries.
function(px_add_fuzz_target prog name entry)
  set(_src ${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
  target_sources(${prog} PRIVATE ${_src} ${px_fuzz_sources_${name}})
  if(entry)
    set_property(SOURCE ${_src} APPEND PROPERTY COMPILE_DEFINITIONS LLVMFuzzerTestOneInput=${entry})
  endif()
  if(px_fuzz_sources_${name})
    set_property(SOURCE ${px_fuzz_sources_${name}} APPEND PROPERTY COMPILE_DEFINITIONS
                 ${px_fuzz_source_definitions_${name}})
  endif()
  # fuzz_support.h runs the program headless.
  target_link_libraries(${prog} PRIVATE ${px_fuzz_libraries_${name}} px_platform_headless)
  target_include_directories(${prog} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/fuzz)
endfunction()
