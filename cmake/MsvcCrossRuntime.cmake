# For the clang-cl cross build: compiles against Wine's copy of the C
# runtime's headers, and links import libraries for ucrtbase.dll and
# kernel32.dll, made from the .def files beside this with llvm-dlltool, in
# place of MSVC's own. Set here rather than in the toolchain's *_FLAGS_INIT so
# that flags a user passes add to them instead of replacing them.

# _UCRT: declare the runtime as ucrtbase.dll exports it, the runtime that
# every /MD program shares (and so the locale a program sets).
# /GS-: stack-cookie checks need MSVC's static runtime, which is not here.
# /Zl: objects request no default libraries; the link names its own.
# /Brepro: no timestamps, so two builds are byte-identical.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:SHELL:-imsvc ${KORVANE_WINE_HEADERS}/msvcrt>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:SHELL:-imsvc ${KORVANE_WINE_HEADERS}/windows>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-D_UCRT;/GS-;/Zl;/Brepro>")
add_link_options(/Brepro /NODEFAULTLIB)
# Loading the DLL runs no code of the library's own, so it needs no entry point.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " /NOENTRY")

find_program(KORVANE_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)

# korvane_msvc_import_library(DEF LIBRARY): the import library LIBRARY, as
# MSVC's linker reads it, for the exports the module-definition text DEF
# lists (x86 stdcall names with their "@size"). Made at configure time: DEF
# comes from files the caller names in CMAKE_CONFIGURE_DEPENDS.
function(korvane_msvc_import_library def library)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(machine i386)
  else()
    set(machine i386:x86-64)
    # x64 has one calling convention and no argument-size suffix.
    string(REGEX REPLACE "@[0-9]+" "" def "${def}")
  endif()
  get_filename_component(folder ${library} DIRECTORY)
  get_filename_component(stem ${library} NAME_WE)
  file(WRITE ${folder}/${stem}.def "${def}")
  # -k: x86 stdcall names are imported without their "@size".
  execute_process(
    COMMAND ${KORVANE_DLLTOOL} -m ${machine} -k -d ${folder}/${stem}.def -l ${library}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "llvm-dlltool could not make ${library}")
  endif()
endfunction()

set(korvane_runtime_dir ${PROJECT_BINARY_DIR}/msvc-runtime)
file(MAKE_DIRECTORY ${korvane_runtime_dir})
set(korvane_runtime_libraries "")
foreach(dll ucrtbase kernel32)
  set(source ${CMAKE_CURRENT_LIST_DIR}/msvc-runtime/${dll}.def)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} def)
  korvane_msvc_import_library("${def}" ${korvane_runtime_dir}/${dll}.lib)
  string(APPEND korvane_runtime_libraries " \"${korvane_runtime_dir}/${dll}.lib\"")
endforeach()
set(CMAKE_C_STANDARD_LIBRARIES "${korvane_runtime_libraries}")
set(CMAKE_CXX_STANDARD_LIBRARIES "${korvane_runtime_libraries}")
