/* A library that the broken stand-in modules are linked with and that is
 * never where the dynamic loader looks. */
int velmora_absent_library_value(void) { return 1; }
