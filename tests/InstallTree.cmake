# cmake -D BUILD=FOLDER -D PREFIX=FOLDER -P InstallTree.cmake: installs the build in BUILD
# into PREFIX, which is emptied first, so that the tests see exactly what the install puts
# there.
unset(ENV{DESTDIR})
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} --prefix ${PREFIX} failed: ${result}")
endif()
