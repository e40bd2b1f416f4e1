# Installs into a scratch prefix and checks that every file is in its place and that the
# desktop entry and the metainfo pass their validators.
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
             share/icons/hicolor/256x256/apps/${id}.png share/metainfo/${id}.metainfo.xml)
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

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
message(STATUS "installed files are in place and valid")
