# Included by the cross toolchain files: stops at configure with one line that
# names the Debian package to install, instead of an obscure failure later.
function(korvane_require_program name package)
  find_program(korvane_found_${name} ${name} NO_CACHE)
  if(NOT korvane_found_${name})
    message(FATAL_ERROR "${name} not found: install Debian's ${package} (scripts/install-deps.sh)")
  endif()
endfunction()

function(korvane_require_file path package)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} not found: install Debian's ${package} (scripts/install-deps.sh)")
  endif()
endfunction()
