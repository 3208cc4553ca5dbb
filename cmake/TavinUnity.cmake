# tavin_unity_groups(<target> <prefix> <size> <source>...)
#
# Compiles the given .cpp sources of <target> in unity groups of <size> files
# (<prefix>_0, <prefix>_1, ..., in the order given, so neighbours share
# headers); the target's other sources stay separate. A size of 1 or less
# leaves them separate too, as are sources that include GLib and those marked
# SKIP_UNITY_BUILD_INCLUSION.
function(tavin_unity_groups target prefix size)
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(size LESS_EQUAL 1 OR NOT sources)
    return()
  endif()
  set(index 0)
  foreach(source ${sources})
    get_source_file_property(skip ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    # GLib's headers name struct members `signals`, Qt's keyword: a source
    # that includes them must see them before any Qt header.
    get_filename_component(path ${source} ABSOLUTE)
    if(EXISTS ${path})
      file(STRINGS ${path} glib REGEX "^#include <(gio|glib|gobject)")
      if(glib)
        continue()
      endif()
    endif()
    math(EXPR group "${index} / ${size}")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${prefix}_${group})
    math(EXPR index "${index} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes a unit's included sources for headers and warns about each
  # coroutine frame or class there that holds a type of their anonymous namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
