# The settings dialog and the about box, driven through the fake host.
vantro_add_test(dialogs_tests ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp)
target_link_libraries(dialogs_tests PRIVATE vantro_ui)

# The toolkit's message boxes and folder browser behind the host's dialogs.
vantro_add_test(native_dialogs_tests ${CMAKE_CURRENT_LIST_DIR}/native_dialogs_test.cpp)
target_link_libraries(native_dialogs_tests PRIVATE vantro_ui)
