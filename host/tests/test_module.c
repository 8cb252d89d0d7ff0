/* A tiny plug-in for the loader tests: reports which of its two builds was loaded. */
#define DWTEST_EXPORT __attribute__((visibility("default")))

DWTEST_EXPORT const char* dwtestModuleWhere(void) { return DWTEST_MODULE_WHERE; }
DWTEST_EXPORT int dwtestModuleAnswer(int x) { return x * 2 + 1; }
