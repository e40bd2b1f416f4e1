# The settings dialog, the about box and the program icon, part of the windows library.
target_sources(vantro_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/settings_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_icon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resources/vantro.qrc)
set_target_properties(vantro_ui PROPERTIES AUTORCC ON)
