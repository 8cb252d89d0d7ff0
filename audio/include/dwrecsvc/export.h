/* Export macro of dwrecsvc: its public functions are visible, everything else stays hidden. */
#ifndef DWRECSVC_EXPORT_H
#define DWRECSVC_EXPORT_H
#if defined(DWRECSVC_BUILDING)
#define DWRECSVC_API __attribute__((visibility("default")))
#else
#define DWRECSVC_API
#endif
#endif
