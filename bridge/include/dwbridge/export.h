// Export macro of dwbridge: its public functions are visible, everything else stays hidden.
#pragma once
#if defined(DWBRIDGE_BUILDING)
#define DWBRIDGE_API __attribute__((visibility("default")))
#else
#define DWBRIDGE_API
#endif
