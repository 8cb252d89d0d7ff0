/* Export macro of dwaudio: its public functions are visible, everything else stays hidden. */
#ifndef DWAUDIO_EXPORT_H
#define DWAUDIO_EXPORT_H
#if defined(DWAUDIO_BUILDING)
#define DWAUDIO_API __attribute__((visibility("default")))
#else
#define DWAUDIO_API
#endif
#endif
