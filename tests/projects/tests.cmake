# Projects: the project file, init's starter file and detection, and sync
# into fixture projects of each framework.
if(VELMORA_PROJECTS)
  velmora_test(test_project_file
    SOURCES projects/project_file_test.cpp
    LIBS velmora_projects
    LABELS core)
endif()
