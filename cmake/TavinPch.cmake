# tavin_precompile_headers(<target>...)
#
# Gives C++ targets one shared precompiled header of the Qt Core, QCoro, JSON
# and standard headers most of the sources include (all of them over the Qt
# Core library, so every Qt target can take it). It is compiled twice in
# all: once for libraries (-fPIC) and once for programs (-fPIE), in the
# targets tavin_pch_library and tavin_pch_program, and the other targets reuse
# those (REUSE_FROM): GCC takes a precompiled header only under the same
# position-independence flag, and otherwise the same flags as ours.
#
# ccache caches compiles that use it only with the sloppiness pch_defines and
# time_macros and with -fpch-preprocess (its manual, "Precompiled headers");
# the compiler launcher of the top CMakeLists sets the former, this file adds
# the latter. Off by default until a whole build and test run has passed with
# it; -DTAVIN_PRECOMPILED_HEADERS=ON builds with it.
option(TAVIN_PRECOMPILED_HEADERS "Precompile the shared Qt Core/QCoro/JSON headers" OFF)

set(TAVIN_PCH_HEADERS
  <chrono> <functional> <memory> <optional> <string> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QPointer>
  <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <QCoroTask>
  <nlohmann/json.hpp>
)
# What the header's includes need; each user gets it too.
set(TAVIN_PCH_LIBRARIES Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)

function(tavin_pch_provider name kind)
  set(source ${CMAKE_BINARY_DIR}/tavin_pch/${name}.cpp)
  if(kind STREQUAL "program")
    file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
    add_executable(${name} ${source})
  else()
    file(CONFIGURE OUTPUT ${source} CONTENT "// The shared precompiled header's own compile.\n")
    add_library(${name} STATIC ${source})
  endif()
  target_link_libraries(${name} PRIVATE ${TAVIN_PCH_LIBRARIES})
  target_precompile_headers(${name} PRIVATE ${TAVIN_PCH_HEADERS})
  target_compile_options(${name} PRIVATE ${TAVIN_PCH_OPTIONS})
endfunction()

# -pthread (which defines _REENTRANT) for all: GIO's pkg-config flags bring it
# to some targets, and a header made without it is refused where it is set.
set(TAVIN_PCH_OPTIONS -pthread $<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>)

function(tavin_precompile_headers)
  if(NOT TAVIN_PRECOMPILED_HEADERS)
    return()
  endif()
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(provider tavin_pch_program)
      set(kind program)
    else()
      set(provider tavin_pch_library)
      set(kind library)
    endif()
    if(NOT TARGET ${provider})
      tavin_pch_provider(${provider} ${kind})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${provider})
    target_link_libraries(${target} PRIVATE ${TAVIN_PCH_LIBRARIES})
    target_compile_options(${target} PRIVATE ${TAVIN_PCH_OPTIONS} $<$<CXX_COMPILER_ID:GNU>:-Winvalid-pch>)
    # GLib's headers name struct members `signals`, Qt's keyword: a source that
    # includes them must see them before any Qt header.
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        set(source ${source_dir}/${source})
      endif()
      if(EXISTS ${source})
        file(STRINGS ${source} glib REGEX "^#include <(gio|glib|gobject)")
        if(glib)
          set_source_files_properties(${source} DIRECTORY ${source_dir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Applies tavin_precompile_headers to every library and program defined in
# the given directories and below that links Qt or one of our Qt libraries;
# Qt's generated plugin and resource targets and the Qt-free network helper
# keep their own headers.
function(tavin_precompile_headers_below)
  set(dirs ${ARGN})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(defined DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${defined})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$"
         OR target MATCHES "(plugin|plugin_init|_resources_[0-9]+)$"
         OR target MATCHES "^tavin_pch_")
        continue()
      endif()
      # A header compiled for fewer sources than this costs more than it saves.
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH sources count)
      get_target_property(links ${target} LINK_LIBRARIES)
      if(count GREATER_EQUAL 3 AND links MATCHES "Qt6::|tavin_" AND NOT links MATCHES "tavin_helper_lib")
        list(APPEND targets ${target})
      endif()
    endforeach()
  endwhile()
  tavin_precompile_headers(${targets})
endfunction()
