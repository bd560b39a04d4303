# Projects: the project file, init's starter file and detection, and sync
# into fixture projects of each framework.
if(VELMORA_PROJECTS)
  velmora_test(test_project_file
    SOURCES projects/project_file_test.cpp projects/owned_files_test.cpp projects/html_head_test.cpp
            projects/pbxproj_test.cpp
    LIBS velmora_projects
    LABELS core)
endif()

if(VELMORA_PROJECTS)
  # init and sync in each framework's app project, read back by aapt,
  # xmllint and Pillow.
  add_test(NAME projects_sync_fixtures
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/projects/sync_fixtures.sh $<TARGET_FILE:velmora-cli> ${VELMORA_PILLOW_PYTHON})
  set_tests_properties(projects_sync_fixtures PROPERTIES LABELS core SKIP_RETURN_CODE 77 TIMEOUT 900)
endif()

if(VELMORA_PROJECTS)
  # An Xcode project after sync read by npm's xcode package, installed at
  # test time into the build tree.
  add_test(NAME projects_pbxproj_consumer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/projects/pbxproj_consumer.sh $<TARGET_FILE:velmora-cli>
            ${CMAKE_BINARY_DIR}/npm-xcode)
  set_tests_properties(projects_pbxproj_consumer PROPERTIES LABELS core SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
