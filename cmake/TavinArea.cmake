# tavin_add_area(<area>
#   SOURCES ...                               the library's own sources
#   [INCLUDES ...] [PRIVATE_INCLUDES ...]     include directories (PUBLIC / PRIVATE)
#   [LINK ...] [PRIVATE_LINK ...]             libraries (PUBLIC / PRIVATE)
#   [QML_URI <Tavin.X> [QML_SOURCES ...] [QML_FILES ...] [QML_DEPENDENCIES <URI> ...] [LINK_PLUGIN]]
#   [TESTS <folder>])
#
# One area of app/: the static library tavin_<area>; with QML_URI also its QML
# module (tavin_add_qml_module: QML_SOURCES hold the types it registers, every
# QML file is served by its file name); LINK_PLUGIN links the module's plugin
# into the library, so whatever links the area gets its QML types. The area's
# tests folder (tests/<area>, or TESTS relative to tests/) is added by
# tests/CMakeLists.txt, in the order the areas were added.
# The area's own sources compile in unity groups of this many files: most of a
# file's time goes to instantiating and compiling the same inline code of the
# shared headers (coroutines, Qt containers), which a group does once.
set(TAVIN_UNITY_SIZE 4 CACHE STRING "Sources of an area's library per unity group (1: none)")
function(tavin_add_area area)
  cmake_parse_arguments(A "LINK_PLUGIN" "QML_URI;TESTS"
    "SOURCES;INCLUDES;PRIVATE_INCLUDES;LINK;PRIVATE_LINK;QML_SOURCES;QML_FILES;QML_DEPENDENCIES" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavin_add_area(${area}): unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  set(target tavin_${area})
  add_library(${target} STATIC ${A_SOURCES})
  if(A_INCLUDES)
    target_include_directories(${target} PUBLIC ${A_INCLUDES})
  endif()
  if(A_PRIVATE_INCLUDES)
    target_include_directories(${target} PRIVATE ${A_PRIVATE_INCLUDES})
  endif()
  if(A_LINK)
    target_link_libraries(${target} PUBLIC ${A_LINK})
  endif()
  if(A_PRIVATE_LINK)
    target_link_libraries(${target} PRIVATE ${A_PRIVATE_LINK})
  endif()
  if(A_QML_URI)
    tavin_add_qml_module(${target}
      URI ${A_QML_URI}
      SOURCES ${A_QML_SOURCES}
      QML_FILES ${A_QML_FILES}
      DEPENDENCIES ${A_QML_DEPENDENCIES}
    )
    if(A_LINK_PLUGIN)
      target_link_libraries(${target} PUBLIC ${target}plugin)
    endif()
  elseif(A_QML_SOURCES OR A_QML_FILES OR A_QML_DEPENDENCIES OR A_LINK_PLUGIN)
    message(FATAL_ERROR "tavin_add_area(${area}): QML arguments without QML_URI")
  endif()
  tavin_unity_groups(${target} src ${TAVIN_UNITY_SIZE} ${A_SOURCES} ${A_QML_SOURCES})
  if(NOT A_TESTS)
    set(A_TESTS ${area})
  endif()
  set_property(GLOBAL APPEND PROPERTY TAVIN_AREA_TESTS ${A_TESTS})
endfunction()
