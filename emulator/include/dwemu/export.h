/*
 * Gives marked symbols default visibility while DWEMU_BUILDING is defined; for users of the
 * headers the macro expands to nothing.
 */
#pragma once
#if defined(DWEMU_BUILDING)
#define DWEMU_API __attribute__((visibility("default")))
#else
#define DWEMU_API
#endif
