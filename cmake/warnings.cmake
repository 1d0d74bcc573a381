# Strict warnings for the project's own targets only; system headers stay untouched.
# Warnings stop the build where QUILLORA_WERROR is on: every preset and CI turn it on, so
# that a new compiler's new warning does not break a user's own build of a release.
option(QUILLORA_WERROR "Treat compiler warnings as errors" OFF)

function(quillora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QUILLORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # g++ 12 at -O3 reports overlapping copies inside libstdc++'s own string
  # concatenation (GCC bug 105329), a false positive fixed in g++ 13.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()
