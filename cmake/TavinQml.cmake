# tavin_add_qml_module(<library> URI <Tavin.Area> [SOURCES ...] [QML_FILES ...] [DEPENDENCIES <URI> ...])
#
# Makes an area's library the static QML module <URI> (link <library>plugin and
# Q_IMPORT_QML_PLUGIN(<Uri_with_underscores>Plugin)):
# - every QML file is served at qrc:/qt/qml/<URI as path>/<file name>, whatever
#   folder of the area it lives in (screens keep their QML beside their code);
# - the type registrations, which include a type's header by file name, find
#   it in whatever folder of the area it lives (the folders of SOURCES and of
#   the library's sources so far);
# - all modules share one output root, build/qml, so qmllint and the QML
#   language server resolve one module's imports of another (scripts/check-qml);
# - DEPENDENCIES names the modules whose C++ types the module's own types
#   expose as property types, so qmllint resolves them.
function(tavin_add_qml_module target)
  cmake_parse_arguments(M "" "URI" "SOURCES;QML_FILES;DEPENDENCIES" ${ARGN})
  foreach(qml ${M_QML_FILES})
    get_filename_component(name ${qml} NAME)
    set_source_files_properties(${qml} PROPERTIES QT_RESOURCE_ALIAS ${name})
  endforeach()
  string(REPLACE "." "/" module_path ${M_URI})
  qt_add_qml_module(${target}
    URI ${M_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY ${TAVIN_QML_OUTPUT_ROOT}/${module_path}
    # The registered types derive from Qt Quick's (QQuickItem, QQuickPaintedItem).
    DEPENDENCIES QtQuick ${M_DEPENDENCIES}
    SOURCES ${M_SOURCES}
    QML_FILES ${M_QML_FILES}
  )
  get_target_property(library_sources ${target} SOURCES)
  tavin_unity_qmlcache(${target} "${library_sources}")
  set(header_dirs "")
  foreach(source ${M_SOURCES} ${library_sources})
    get_filename_component(dir ${source} DIRECTORY)
    if(dir AND NOT IS_ABSOLUTE ${dir})
      list(APPEND header_dirs ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  if(header_dirs)
    target_include_directories(${target} PRIVATE ${header_dirs})
  endif()
endfunction()

# qmlcachegen's C++ for each QML file includes the same Qt QML headers, which
# take most of its compile: compile them in unity groups of a few files each
# (each file keeps to a namespace of its own).
set(TAVIN_QMLCACHE_UNITY_SIZE 6)
function(tavin_unity_qmlcache target sources)
  list(FILTER sources INCLUDE REGEX "/\\.rcc/qmlcache/.*_(qml|js|mjs)\\.cpp$")
  tavin_unity_groups(${target} qmlcache ${TAVIN_QMLCACHE_UNITY_SIZE} ${sources})
endfunction()
