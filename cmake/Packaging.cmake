# The CMake packages and the pkg-config files, all relocatable: none records
# the install prefix, so the installed tree can be moved as a whole.
include(CMakePackageConfigHelpers)

# korvane_date_package(NAME VERSION COMPONENT): the CMake package NAME (the
# export set NAME-targets, cmake/NAMEConfig.cmake.in) and the pkg-config file
# cmake/NAME.pc.in, installed in COMPONENT. The templates read the caller's
# variables besides pc_prefix_from_pcdir.
function(korvane_date_package name version component)
  set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${name})
  install(EXPORT ${name}-targets
    NAMESPACE korvane::
    DESTINATION ${cmake_dir}
    COMPONENT ${component})
  configure_package_config_file(
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}Config.cmake.in
    ${PROJECT_BINARY_DIR}/${name}Config.cmake
    INSTALL_DESTINATION ${cmake_dir})
  write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/${name}ConfigVersion.cmake
    VERSION ${version}
    COMPATIBILITY SameMajorVersion)
  install(FILES
    ${PROJECT_BINARY_DIR}/${name}Config.cmake
    ${PROJECT_BINARY_DIR}/${name}ConfigVersion.cmake
    DESTINATION ${cmake_dir}
    COMPONENT ${component})

  set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  file(RELATIVE_PATH pc_prefix_from_pcdir
    ${CMAKE_INSTALL_PREFIX}/${pc_dir} ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" pc_prefix_from_pcdir "${pc_prefix_from_pcdir}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}.pc.in
    ${PROJECT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${pc_dir}
    COMPONENT ${component})
endfunction()

if(BUILD_SHARED_LIBS)
  set(pc_static_cflags "")
else()
  set(pc_static_cflags " -DKORVANE_DATE_STATIC")
endif()
korvane_date_package(korvane-module-date ${PROJECT_VERSION} Development)

# korvane-timestamps follows its target's type. Static, its users link what
# it links: absl's archives where it reads the tz database, the threads
# library and, for C programs, the C++ runtime.
if(TARGET korvane-timestamps AND NOT KORVANE_DATE_MSVC_CROSS)
  get_target_property(korvane_ts_type korvane-timestamps TYPE)
  set(pc_ts_static_cflags "")
  set(pc_ts_static_libs "")
  set(korvane_ts_cxx_runtime "")
  if(korvane_ts_type STREQUAL "STATIC_LIBRARY")
    get_property(absl_archives GLOBAL PROPERTY korvane_absl_archives)
    list(JOIN absl_archives " " absl_archives)
    string(STRIP "${absl_archives} -lstdc++ -lm -lpthread" pc_ts_static_libs)
    set(pc_ts_static_libs " ${pc_ts_static_libs}")
    set(pc_ts_static_cflags " -DKORVANE_TS_STATIC")
    set(korvane_ts_cxx_runtime ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
    list(REMOVE_ITEM korvane_ts_cxx_runtime c)
    list(REMOVE_DUPLICATES korvane_ts_cxx_runtime)
  endif()
  korvane_date_package(korvane-timestamps ${KORVANE_TS_VERSION} TimestampsDevelopment)
endif()
