# The Win32 window: its style sheet reader (no display, no Windows), and the
# end-to-end run of velmora.exe under Xvfb + Wine.

if(NOT WIN32)
  velmora_test(test_style_sheet
    SOURCES ui-win32/style_sheet_test.cpp
    LIBS velmora_style_sheet
    LABELS core)
  target_compile_definitions(test_style_sheet PRIVATE
    VELMORA_STYLE_SHEET="${PROJECT_SOURCE_DIR}/resources/styles/SapphireKamri.qss")
endif()

# The Windows programs come from a Windows build (scripts/build-windows.sh
# --arch x86_64 puts them in build-win64/bin); without them the run is
# skipped. form_place, from the Linux window's tests, tells where the form
# table puts the controls.
if(NOT WIN32 AND TARGET form_place)
  set(VELMORA_WINDOWS_BIN "${PROJECT_SOURCE_DIR}/build-win64/bin" CACHE PATH
      "Folder of velmora.exe and velmora-send.exe for the Wine end-to-end run")
  add_test(NAME window_win32_end_to_end
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui-win32/end_to_end.sh
            ${VELMORA_WINDOWS_BIN} $<TARGET_FILE:velmora-cli> $<TARGET_FILE:form_place>
            ${CMAKE_CURRENT_SOURCE_DIR}/data/window/basn6a08.png
            ${PROJECT_BINARY_DIR}/test-artifacts)
  set_tests_properties(window_win32_end_to_end PROPERTIES
    LABELS wine
    SKIP_RETURN_CODE 77
    TIMEOUT 300)
endif()
