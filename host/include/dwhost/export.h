// Export macro of dwhost: the library is built with hidden visibility and exports only what
// carries DWHOST_API.
#pragma once

#if defined(DWHOST_BUILDING)
#define DWHOST_API __attribute__((visibility("default")))
#else
#define DWHOST_API
#endif
