/* A loadable module that says which build it is. */
__attribute__((visibility("default"))) int ModuleId(void) { return MODULE_ID; }
