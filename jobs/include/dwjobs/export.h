// Export macro of dwjobs (hidden visibility everywhere else).
#pragma once

#if defined(DWJOBS_BUILDING)
#define DWJOBS_API __attribute__((visibility("default")))
#else
#define DWJOBS_API
#endif
