# Warnings for one target of ours: set on the target, so that nothing built beside it (expat
# for Windows, GoogleTest) inherits them. WARNINGS_AS_ERRORS, which CI switches on, makes
# every one an error.
function(tbx2glossary_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8 /Zc:__cplusplus)
    if(WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                               -Wsign-conversion)
    if(WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
