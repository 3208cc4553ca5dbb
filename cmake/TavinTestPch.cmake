# tavin_test_precompiled_headers_below(<dir>...)
#
# Gives every Qt test program defined in the given directories and below one
# shared precompiled header: GoogleTest, QCoro, JSON, the Qt headers most test
# files include and the generated protobuf messages. Half of a test file's
# compile is parsing headers, and a third of the test files reach the
# 44k-line usermanager.pb.h through the screen and service headers.
#
# The header is compiled once, in the program tavin_test_pch, and the others
# reuse it (REUSE_FROM). GCC takes a precompiled header only under the same
# code-generation flags (a program's -fPIE, Qt's -fPIC, -pthread, the debug
# level), which every Qt test program shares; the QT_*_LIB definitions, which
# differ between them, are not read by these headers. <QTest> stays out: it
# reads them. -Winvalid-pch names any file where GCC falls back to parsing.
#
# ccache caches such compiles only with the sloppiness pch_defines,time_macros
# (set in the top CMakeLists' launcher).

set(TAVIN_TEST_PCH_HEADERS
  <chrono> <functional> <map> <memory> <optional> <string> <variant> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile>
  <QHash> <QJsonObject> <QList> <QObject> <QPointer> <QProcess> <QSet> <QString>
  <QStringList> <QTemporaryDir> <QTimer> <QUrl> <QVariant>
  <QGuiApplication> <QQmlEngine> <QQuickItem> <QQuickWindow> <QTcpSocket>
  <gtest/gtest.h>
  <qcoro/qcorotask.h>
  <nlohmann/json.hpp>
  [["usermanager.pb.h"]] [["paymentgateway.pb.h"]] [["xray.pb.h"]]
)
set(TAVIN_TEST_PCH_LIBRARIES
  Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick Qt6::Network QCoro6::Core GTest::gtest
  nlohmann_json::nlohmann_json tavin_proto)

function(tavin_test_pch_provider)
  set(source ${CMAKE_BINARY_DIR}/tavin_test_pch/main.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(tavin_test_pch ${source})
  set_target_properties(tavin_test_pch PROPERTIES AUTOMOC OFF)
  target_link_libraries(tavin_test_pch PRIVATE ${TAVIN_TEST_PCH_LIBRARIES})
  target_precompile_headers(tavin_test_pch PRIVATE ${TAVIN_TEST_PCH_HEADERS})
endfunction()

function(tavin_test_precompiled_headers_below)
  set(dirs ${ARGN})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(defined DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${defined})
      get_target_property(type ${target} TYPE)
      get_target_property(links ${target} LINK_LIBRARIES)
      if(type STREQUAL "EXECUTABLE" AND links MATCHES "Qt6::|tavin_"
         AND NOT links MATCHES "tavin_helper_lib" AND NOT target STREQUAL "tavin_test_pch")
        list(APPEND targets ${target})
      endif()
    endforeach()
  endwhile()
  if(NOT targets)
    return()
  endif()
  tavin_test_pch_provider()
  foreach(target ${targets})
    target_precompile_headers(${target} REUSE_FROM tavin_test_pch)
    target_link_libraries(${target} PRIVATE ${TAVIN_TEST_PCH_LIBRARIES})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Winvalid-pch>)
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
