/* Export macro of the drive access layer dwdrive. */
#pragma once

#if defined(DWDRIVE_BUILDING)
#define DWDRIVE_API __attribute__((visibility("default")))
#else
#define DWDRIVE_API
#endif
