# Warnings for every target of the project; errors when TAMSIK_WERROR is on (CI).
function(tamsik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                           -Wconversion -Wsign-conversion -Wnull-dereference
                                           -Wimplicit-fallthrough)
  if(TAMSIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
