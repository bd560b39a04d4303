velmora_test(test_icons
  SOURCES icons/generate_test.cpp icons/load_rules_test.cpp icons/cli_test.cpp
  LIBS velmora_icons velmora_test_support
  LABELS core-threads)
add_dependencies(test_icons velmora-cli)
