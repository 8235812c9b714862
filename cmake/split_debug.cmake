# Release programs for Windows ship without debug sections: they move to
# <program>.debug beside the program, which names it for a debugger
# (.gnu_debuglink). objcopy would stamp the PE header with the current time;
# SOURCE_DATE_EPOCH=0 keeps the 0 that the linker wrote, so builds stay reproducible.
function(quillmar_split_debug target)
  if(NOT WIN32 OR NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy not found: the release program cannot be stripped")
  endif()
  set(_program $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_OBJCOPY} --only-keep-debug ${_program} ${_program}.debug
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${_program}.debug ${_program}
    COMMENT "Moving the debug sections of ${target} to ${target}.exe.debug"
    VERBATIM)
endfunction()
