# velmora-cli's option table against what it drives and what stands beside
# it: parsing, --help and the usage line, the bash completion
# (packaging/completion/velmora-cli.bash, run against the built program) and
# the man page's list of options (docs/man/velmora-cli.1.scd).
velmora_test(test_cli
  SOURCES cli/option_table_test.cpp icons/packager/packager_support.cpp  # (its shell runner)
  LIBS velmora_cli_options velmora_test_support
  LABELS core)
target_compile_definitions(test_cli PRIVATE VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                           VELMORA_PILLOW_PYTHON="${VELMORA_PILLOW_PYTHON}")
add_dependencies(test_cli velmora-cli)
