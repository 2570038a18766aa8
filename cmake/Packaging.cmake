# The CMake package and the pkg-config file, both relocatable: neither records
# the install prefix, so the installed tree can be moved as a whole.
include(CMakePackageConfigHelpers)

set(korvane_date_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/korvane-module-date)

install(EXPORT korvane-module-date-targets
  NAMESPACE korvane::
  DESTINATION ${korvane_date_cmake_dir}
  COMPONENT Development)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/korvane-module-dateConfig.cmake.in
  ${PROJECT_BINARY_DIR}/korvane-module-dateConfig.cmake
  INSTALL_DESTINATION ${korvane_date_cmake_dir})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/korvane-module-dateConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/korvane-module-dateConfig.cmake
  ${PROJECT_BINARY_DIR}/korvane-module-dateConfigVersion.cmake
  DESTINATION ${korvane_date_cmake_dir}
  COMPONENT Development)

set(korvane_date_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pc_prefix_from_pcdir
  ${CMAKE_INSTALL_PREFIX}/${korvane_date_pc_dir} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_prefix_from_pcdir "${pc_prefix_from_pcdir}")
if(BUILD_SHARED_LIBS)
  set(pc_static_cflags "")
else()
  set(pc_static_cflags " -DKORVANE_DATE_STATIC")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvane-module-date.pc.in
  ${PROJECT_BINARY_DIR}/korvane-module-date.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvane-module-date.pc DESTINATION ${korvane_date_pc_dir}
  COMPONENT Development)
