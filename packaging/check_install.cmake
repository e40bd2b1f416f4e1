# Installs into a scratch prefix and checks that every file is in its place, that the desktop
# entry and the metainfo pass their validators and that the manual page formats cleanly.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()

set(id org.vantro.Vantro)
foreach(path bin/vantro share/applications/${id}.desktop
             share/icons/hicolor/scalable/apps/${id}.svg
             share/icons/hicolor/256x256/apps/${id}.png share/metainfo/${id}.metainfo.xml
             share/man/man1/vantro.1)
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

# The waiter of games, in the builds with the POSIX host.
if(EXISTS ${BUILD_DIR}/vantro-play-session AND
   NOT EXISTS ${PREFIX}/libexec/vantro/vantro-play-session)
    message(FATAL_ERROR "not installed: libexec/vantro/vantro-play-session")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
foreach(check "${DESKTOP_FILE_VALIDATE};${PREFIX}/share/applications/${id}.desktop"
              "${APPSTREAMCLI};validate;--no-net;--pedantic;${PREFIX}/share/metainfo/${id}.metainfo.xml")
    execute_process(COMMAND ${check} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    message(STATUS "${out}")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "validation failed: ${check}")
    endif()
endforeach()
# The manual page formats without a single warning.
find_program(MAN man REQUIRED)
execute_process(COMMAND ${MAN} --warnings -l ${PREFIX}/share/man/man1/vantro.1
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man --warnings on vantro.1 (status ${result}):\n${warnings}")
endif()
message(STATUS "installed files are in place and valid")
