# Helpers for the component libraries built on mlt_platform_com.

# mlt_add_com_server(name SOURCES ... [LIBS ...]): a component library, name.so, that exports the four entry
# points and keeps everything else to itself.
function(mlt_add_com_server name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mlt_warnings mlt_platform_com ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL ${MLT_SHARED_NO_UNDEFINED})
endfunction()

# mlt_add_registry_script(target file symbol): compiles the registry script in file into target as
# `extern const std::u16string_view symbol`, the way a resource is compiled into a library.
function(mlt_add_registry_script target file symbol)
  get_filename_component(source ${file} ABSOLUTE)
  file(READ ${source} script)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  file(CONFIGURE OUTPUT ${generated} CONTENT "// Generated from ${file}.
#include <string_view>
extern const std::u16string_view ${symbol};
const std::u16string_view ${symbol} = uR\"rgs(${script})rgs\";
" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  target_sources(${target} PRIVATE ${generated})
endfunction()
