/* dwaudio: the audio track mastering library. It reads one audio track of a CD into a WAV file
 * (CDDAReadWav) and records one audio track onto the CD-R in a recorder from a WAV file or from
 * an audio track of another disc (CDDAMasterTrk), drawing a progress bar and the result text
 * into a box of the application's window.
 *
 * Each job opens the drive access layer itself (ctrlInit) and closes it at its end, so the
 * application must not keep the layer open while a job runs (dwrecsvc: rbBeforeRe before a
 * job, rbAfterRe after it).
 *
 * Job parameters, in argument order (the byte parameters keep their low byte):
 *   testMode   0 real recording, 1 test recording, 2 quick test (writing only)
 *   source     0-25 CD-ROM drive letter A: to Z:; 241 a WAV file; 242 a MIDI file; 243 a
 *              recorder given by pos1-pos3. For CDDAReadWav every value of 26 or more means a
 *              recorder.
 *   track      the audio track to read (disc sources)
 *   pos1-pos3  recorder source: host adapter, target, LUN; CD-ROM drive letter: the track's
 *              length as minutes, seconds, frames
 *   dest*      host adapter, target, LUN of the recording recorder (CDDAMasterTrk)
 *   command    2 for CDDAReadWav, 1 for CDDAMasterTrk; any other value gives 243
 *   path       CDDAReadWav: the WAV file to write. CDDAMasterTrk: the source file (241, 242)
 *              or the folder for the temporary file (243); may be NULL
 *   pumping    non-zero: keep the application's messages flowing while the job runs
 * Source paths are absolute Linux paths. */
#ifndef DWAUDIO_H
#define DWAUDIO_H

#include <stdint.h>

#include "dwaudio/export.h"
#include "dwhost/window_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of dwaudio; the text drawn into the box is given beside each. */
enum {
  CDDA_OK = 0,               /* "WAV File Recording OK" / "CDR Track Recording OK" */
  CDDA_NO_RECORD = 225,      /* "Record not found" (no job gives it) */
  CDDA_NO_DATABASE = 226,    /* "DataBase not found" (no job gives it) */
  CDDA_NO_HARD_DISK = 227,   /* "Hard disk not found" (no job gives it) */
  CDDA_CD_DRIVE = 228,       /* "Error in CD drive": not a CD-ROM drive, no start address */
  CDDA_CDR_DRIVE = 229,      /* "Error in CD-R drive": no recorder, selection, not ready */
  CDDA_NO_AUDIO_TRACK = 230, /* "Audio track not found" */
  CDDA_NO_WAV = 231,         /* ".WAV file not found" */
  CDDA_NO_MIDI = 232,        /* ".MIDI file not found" */
  CDDA_ASPI = 233,           /* "Error in ASPI Manager": drive access layer unusable */
  CDDA_DISK_SPACE = 241,     /* "Disk space not enough" */
  CDDA_MEMORY = 242,         /* "System memory not enough" */
  CDDA_BAD_COMMAND = 243,    /* "Invalid command option" */
  CDDA_BAD_FORMAT = 244,     /* "Invalid file format" */
  CDDA_MEDIUM = 245,         /* "Error in CD-R medium": test mode or write parameters refused */
  CDDA_RECORDING = 246,      /* "Error during recording [%d:%d]" with sense key and ASC */
  CDDA_SERVO = 247,          /* "Servo error": track following error while writing */
  CDDA_UNDERRUN = 248,       /* "Buffer under run" */
  CDDA_DRIVE_MEMORY = 249,   /* "System memory not enough": the module ran out of memory */
  CDDA_TOO_SHORT = 250,      /* "Audio track too short": fewer than 300 blocks */
  CDDA_SOURCE_DISC = 251,    /* "Error reading source disc" */
  CDDA_SOURCE_DRIVE = 252,   /* "Error reading source drive" */
  CDDA_ABORT = 254,          /* "User Abort" */
  CDDA_NOT_SUPPORTED = 255   /* "Command not support" (no job gives it) */
};

/* Sources of CDDAMasterTrk besides the drive letters 0-25. */
enum { CDDA_SOURCE_WAV = 241, CDDA_SOURCE_MIDI = 242, CDDA_SOURCE_RECORDER = 243 };
/* Command codes. */
enum { CDDA_COMMAND_MASTER = 1, CDDA_COMMAND_READ = 2 };
/* Modes of CDDAMasterTrk for a recorder source. */
enum { CDDA_MODE_READ_ONLY = 0, CDDA_MODE_RECORD_ONLY = 1, CDDA_MODE_READ_AND_RECORD = 2 };

/* Stores the client window and the box; returns left (no status). */
DWAUDIO_API int CDDAInit(HWND client, int left, int top, int right, int bottom);
/* Draws a frame one pixel outside the box. */
DWAUDIO_API int CDDADrawBox(void);
DWAUDIO_API int CDDAReadWav(int testMode, int source, int track, int pos1, int pos2, int pos3,
                            int destAdapter, int destTarget, int destLun, int command,
                            const char* path, uint32_t pumping);
/* resultText: NULL or at least 33 bytes. */
DWAUDIO_API int CDDAMasterTrk(int testMode, int source, int track, int pos1, int pos2, int pos3,
                              int destAdapter, int destTarget, int destLun, int command,
                              const char* path, uint32_t pumping, char* resultText,
                              unsigned short mode);
/* The running job stops at its next abort check with 254. Safe from another thread. */
DWAUDIO_API void CDDAAbort(void);
/* Sets the pumping switch (non-zero: on) and returns its argument. */
DWAUDIO_API void* CDDAWinMsg(void* on);
DWAUDIO_API int CDDAGetVersion(int32_t* version);
/* The SCSI address of the CD-ROM drive with the given letter index (0 = A:), as the function
 * of the same name in dwrecsvc, but 233 when no SCSI manager is ready. An application that
 * links both libraries gets the one it links first. */
DWAUDIO_API int rbGetDrvID(int letter, int32_t* address);

/* The text of a result code as the box shows it (246 without its sense values); NULL for a code
 * without text. */
DWAUDIO_API const char* CDDAResultText(int code);

#ifdef __cplusplus
}
#endif

#endif /* DWAUDIO_H */
