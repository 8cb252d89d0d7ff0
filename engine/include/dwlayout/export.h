/*
 * Marks functions as visible outside the library while it is being built.
 */
#pragma once
#if defined(DWLAYOUT_BUILDING)
#define DWLAYOUT_API __attribute__((visibility("default")))
#else
#define DWLAYOUT_API
#endif
