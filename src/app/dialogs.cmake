# The settings dialog, the about box and the program icon, part of the windows library.
target_sources(vantro_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/settings_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_icon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_frame.cpp)

# The program icon drawn from its SVG at build time, at the sizes a desktop asks for, into a
# generated source of pixels: the program then neither draws nor decodes a picture at start.
add_executable(vantro_render_icons ${CMAKE_CURRENT_LIST_DIR}/icon_render/render_icons.cpp)
target_link_libraries(vantro_render_icons PRIVATE Qt6::Gui vantro_warnings)
# No 256-pixel picture: handing it to X at each window's creation costs about 10 ms, and a desktop
# that shows the icon that large takes it from the installed icon theme (packaging/).
set(vantro_icon_sizes 16 22 24 32 48 64 128)
set(vantro_icon_source ${CMAKE_CURRENT_BINARY_DIR}/generated/app_icon_pictures.cpp)
add_custom_command(OUTPUT ${vantro_icon_source}
    COMMAND vantro_render_icons ${CMAKE_CURRENT_LIST_DIR}/resources/vantro.svg
            ${vantro_icon_source} ${vantro_icon_sizes}
    DEPENDS vantro_render_icons ${CMAKE_CURRENT_LIST_DIR}/resources/vantro.svg
    COMMENT "Drawing the program icon at ${vantro_icon_sizes} pixels")
# The windows library is declared in another folder: a target here carries the rule, and the
# file is marked as made by the build where the library is.
add_custom_target(vantro_icons DEPENDS ${vantro_icon_source})
add_dependencies(vantro_ui vantro_icons)
set_source_files_properties(${vantro_icon_source} TARGET_DIRECTORY vantro_ui
    PROPERTIES GENERATED TRUE SKIP_AUTOGEN ON)
target_sources(vantro_ui PRIVATE ${vantro_icon_source})
