# Installs a build into a scratch prefix and checks what lands there: every file in place, the
# programs runnable. Run as cmake -DBUILD_DIR=... -DEXPECTED="bin/kalven;..." -P this file.
set(prefix "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file IN LISTS EXPECTED)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
  if(file MATCHES "^bin/")
    execute_process(COMMAND test -x "${prefix}/${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "not executable: ${file}")
    endif()
  endif()
endforeach()
# The installed batch converter runs: a start without a batch command on the desktop ends with
# its usage text and status 1.
execute_process(COMMAND "${prefix}/bin/kalven" RESULT_VARIABLE status OUTPUT_VARIABLE usage)
if(NOT status EQUAL 1 OR NOT usage MATCHES "KALVEN \\[/d\\]\\|\\[/r\\]")
  message(FATAL_ERROR "installed kalven: status ${status}, output ${usage}")
endif()
# The installed picker runs: with no chooser on the search path it fails with status 2.
execute_process(COMMAND env PATH=/nonexistent /bin/sh "${prefix}/bin/pick"
                RESULT_VARIABLE status ERROR_QUIET WORKING_DIRECTORY "${prefix}")
if(NOT status EQUAL 2)
  message(FATAL_ERROR "installed pick: status ${status}")
endif()
file(REMOVE_RECURSE "${prefix}")
