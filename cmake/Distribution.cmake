# The licence as installed, and the packages CPack makes: Debian packages
# split as Debian splits a library (the runtime with the versioned shared
# object, the development package with all a build needs), and a source
# tarball. scripts/package.sh makes them, checks them with lintian, and adds
# a zip of the Windows DLLs.
set(korvane_date_maintainer "The korvane-module-date developers <korvane-module-date@users.invalid>")
set(korvane_date_runtime_package libkorvane-module-date${PROJECT_VERSION_MAJOR})
set(korvane_date_dev_package libkorvane-module-date-dev)
set(korvane_date_tool_package parse-date)
set(korvane_date_python_package python3-korvane-date)

if(KORVANE_DATE_DEBIAN_PACKAGES)
  # Each Debian package carries the licence as its copyright file and a
  # changelog, compressed as Debian policy asks (gzip -9n: no name or time);
  # the version has no Debian revision, so the packages are native ones.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" licence_terms "${licence}")
  set(licence_holder "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "\n+$" "" licence_terms "${licence_terms}")
  string(REGEX REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
  string(REGEX REPLACE "\n" "\n " licence_terms "${licence_terms}")
  # korvane_date_debian_docs(SOURCE VERSION DIRECTORY PACKAGE:COMPONENT...):
  # the copyright file and changelog of the packages of one library (SOURCE
  # at VERSION), written to DIRECTORY and installed for each package.
  function(korvane_date_debian_docs source version debian_dir)
    file(WRITE ${debian_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${source}

Files: *
Copyright: ${licence_holder}
License: Expat
 ${licence_terms}
")
    file(WRITE ${debian_dir}/changelog
"${source} (${version}) unstable; urgency=medium

  * Packaged from the sources of version ${version}.

 -- ${korvane_date_maintainer}  Sun, 13 Dec 2026 00:00:00 +0000
")
    execute_process(COMMAND gzip -9nf ${debian_dir}/changelog RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip could not compress the Debian changelog")
    endif()
    foreach(package_component IN LISTS ARGN)
      string(REPLACE ":" ";" package_component "${package_component}")
      list(GET package_component 0 package)
      list(GET package_component 1 component)
      install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    endforeach()
  endfunction()
  korvane_date_debian_docs(${PROJECT_NAME} ${PROJECT_VERSION} ${PROJECT_BINARY_DIR}/debian
    "${korvane_date_runtime_package}:Runtime" "${korvane_date_dev_package}:Development"
    "${korvane_date_tool_package}:ParseDate" "${korvane_date_python_package}:Python")
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT Runtime)
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The korvane-module-date developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
if(TARGET parse-date)
  list(APPEND CPACK_COMPONENTS_ALL ParseDate)
endif()
# The Python module's directory is added after this file; its install rules
# are read when CPack runs.
if(KORVANE_DATE_BUILD_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL Python)
endif()
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
set(CPACK_COMPONENT_PARSEDATE_DEPENDS Runtime)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${korvane_date_maintainer}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${korvane_date_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_MULTIARCH same)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${korvane_date_dev_package})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_MULTIARCH same)
set(CPACK_DEBIAN_PARSEDATE_PACKAGE_NAME ${korvane_date_tool_package})
set(CPACK_DEBIAN_PARSEDATE_PACKAGE_SECTION utils)
# The C++ runtime it needs, from dpkg-shlibdeps; the library it links is the
# Runtime package's, which the component dependency names exactly.
set(CPACK_DEBIAN_PARSEDATE_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/date-parser)
# The extension has the library linked in; it needs the C++ runtime and
# absl's time zones (dpkg-shlibdeps), the python3 it was built for, and numpy.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${korvane_date_python_package})
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS ON)
if(KORVANE_DATE_BUILD_PYTHON)
  find_package(Python3 3.9 COMPONENTS Interpreter REQUIRED)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c
      "import sys; print('%d.%d %d.%d' % (sys.version_info[:2] + (sys.version_info[0], sys.version_info[1] + 1)))"
    OUTPUT_VARIABLE python_versions OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(python_versions)
  list(GET python_versions 0 python_this)
  list(GET python_versions 1 python_next)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${python_this}~), python3 (<< ${python_next}), python3-numpy")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-pandas")
endif()
# Below the shared synopsis (the project's description); CPack indents each
# line, and "." separates paragraphs.
set(korvane_date_long_description
"Turns text such as 2021-03-07 14:05:09 into a tm record, driven by a
strptime-style format, with the same results on every platform:
bounded-width numbers, fixed English names, AM/PM, the two-digit-year
pivot and composite directives. No allocation, no exceptions, no state.
.")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
"${korvane_date_long_description}
This package holds the shared library.")
set(CPACK_DEBIAN_PARSEDATE_DESCRIPTION
"Tries a strptime-style format from the shell and normalises the
timestamps of log files: ISO 8601, epoch seconds, strftime output or JSON,
with a search for the timestamp in each line and an in-place rewrite.
.
This package holds the parse-date command, through the
korvane-module-date library.")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
"strptime, parse_array and to_datetime for Python, at C speed, on the
korvane-module-date library: fractions, offsets, epoch seconds and zones of
the system's tz database, with pandas' words (utc, tz, ambiguous,
nonexistent, exact).
.
This package holds the Python 3 module korvane_date.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
"${korvane_date_long_description}
This package holds the header, the link to the shared library, and the
CMake and pkg-config packages.")
# A trigger rather than ldconfig run from maintainer scripts, as Debian asks.
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)

# ---- korvane-timestamps ------------------------------------------------------
# Its packages, at its own version, split as the first library's: the
# run-time package with the versioned shared object, whose Depends
# dpkg-shlibdeps computes (absl's time zones, the C++ runtime), and the
# development package with the headers, the link and the CMake and pkg-config
# packages. CPack has one version a run, so they have a configuration of
# their own, CPackTimestampsConfig.cmake (written below): cpack --config
# CPackTimestampsConfig.cmake -G DEB.
set(korvane_ts_runtime_package libkorvane-timestamps${KORVANE_TS_VERSION_MAJOR})
set(korvane_ts_dev_package libkorvane-timestamps-dev)
if(KORVANE_DATE_DEBIAN_PACKAGES)
  korvane_date_debian_docs(korvane-timestamps ${KORVANE_TS_VERSION}
    ${PROJECT_BINARY_DIR}/debian/timestamps
    "${korvane_ts_runtime_package}:TimestampsRuntime"
    "${korvane_ts_dev_package}:TimestampsDevelopment")
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/korvane-timestamps COMPONENT TimestampsRuntime)
endif()
set(CPACK_COMPONENT_TIMESTAMPSDEVELOPMENT_DEPENDS TimestampsRuntime)
set(CPACK_DEBIAN_TIMESTAMPSRUNTIME_PACKAGE_NAME ${korvane_ts_runtime_package})
set(CPACK_DEBIAN_TIMESTAMPSRUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_TIMESTAMPSRUNTIME_PACKAGE_MULTIARCH same)
set(CPACK_DEBIAN_TIMESTAMPSRUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TIMESTAMPSRUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
set(CPACK_DEBIAN_TIMESTAMPSDEVELOPMENT_PACKAGE_NAME ${korvane_ts_dev_package})
set(CPACK_DEBIAN_TIMESTAMPSDEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TIMESTAMPSDEVELOPMENT_PACKAGE_MULTIARCH same)
# Its checked format reads the first library's directive table.
set(CPACK_DEBIAN_TIMESTAMPSDEVELOPMENT_PACKAGE_DEPENDS
  "${korvane_date_dev_package} (= ${PROJECT_VERSION})")
set(korvane_ts_summary "timestamps to int64 nanoseconds through strptime-style formats")
set(korvane_ts_long_description
"Reads texts such as 2021-03-07T14:05:09.123+01:00 into nanoseconds since
the epoch, through strptime-style formats with fractions, offsets, zone
names and epoch seconds; local times are placed in zones of the system's tz
database. Also finds a timestamp within a line, parses arrays of texts on
several threads and tells the format of log lines. A plain C interface, for
C, C++ and every language with a C foreign-function interface.
.")
set(CPACK_DEBIAN_TIMESTAMPSRUNTIME_DESCRIPTION
"${korvane_ts_long_description}
This package holds the shared library.")
set(CPACK_DEBIAN_TIMESTAMPSDEVELOPMENT_DESCRIPTION
"${korvane_ts_long_description}
This package holds the headers, the link to the shared library, and the
CMake and pkg-config packages.")
# ---- end of korvane-timestamps -----------------------------------------------

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/\\\\.cache/" "__pycache__")

include(CPack)

# korvane-timestamps' run: the configuration above with its own name, version
# and components.
file(WRITE ${PROJECT_BINARY_DIR}/CPackTimestampsConfig.cmake
"include(\"${PROJECT_BINARY_DIR}/CPackConfig.cmake\")
set(CPACK_PACKAGE_NAME korvane-timestamps)
set(CPACK_PACKAGE_VERSION ${KORVANE_TS_VERSION})
set(CPACK_PACKAGE_FILE_NAME korvane-timestamps-${KORVANE_TS_VERSION}-\${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY \"${korvane_ts_summary}\")
set(CPACK_COMPONENTS_ALL TimestampsRuntime TimestampsDevelopment)
")
