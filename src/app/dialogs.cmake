# The settings dialog, the about box and the program icon, part of the windows library.
target_sources(vantro_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/settings_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_icon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resources/vantro.qrc)
set_target_properties(vantro_ui PROPERTIES AUTORCC ON)

# The program icon drawn from its SVG at build time, at the sizes a desktop asks for, into a
# second resource file: the program then needs no SVG drawing at start.
add_executable(vantro_render_icons ${CMAKE_CURRENT_LIST_DIR}/icon_render/render_icons.cpp)
target_link_libraries(vantro_render_icons PRIVATE Qt6::Gui vantro_warnings)
# No 256-pixel picture: handing it to X at each window's creation costs about 10 ms, and a desktop
# that shows the icon that large takes it from the installed icon theme (packaging/).
set(vantro_icon_sizes 16 22 24 32 48 64 128)
set(vantro_icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(vantro_icon_files)
set(vantro_icon_entries)
foreach(size IN LISTS vantro_icon_sizes)
    list(APPEND vantro_icon_files ${vantro_icon_dir}/vantro-${size}.png)
    string(APPEND vantro_icon_entries "        <file>vantro-${size}.png</file>\n")
endforeach()
add_custom_command(OUTPUT ${vantro_icon_files}
    COMMAND vantro_render_icons ${CMAKE_CURRENT_LIST_DIR}/resources/vantro.svg ${vantro_icon_dir}
            ${vantro_icon_sizes}
    DEPENDS vantro_render_icons ${CMAKE_CURRENT_LIST_DIR}/resources/vantro.svg
    COMMENT "Drawing the program icon at ${vantro_icon_sizes} pixels")
file(CONFIGURE OUTPUT ${vantro_icon_dir}/vantro_icons.qrc
     CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"/vantro/icons\">\n${vantro_icon_entries}    </qresource>\n</RCC>\n")
qt6_add_resources(vantro_icon_sources ${vantro_icon_dir}/vantro_icons.qrc)
set_source_files_properties(${vantro_icon_sources} PROPERTIES SKIP_AUTOGEN ON)
# The windows library is declared in another folder: a target here carries the rules.
add_custom_target(vantro_icons DEPENDS ${vantro_icon_sources})
add_dependencies(vantro_ui vantro_icons)
target_sources(vantro_ui PRIVATE ${vantro_icon_sources})
