/* A program of someone else's, built against the installed headers and libraries: finds the
 * recorders (the embedded emulated one without a devices file), selects the first, which
 * loads its command module from the installed module folder, and asks whether it is ready. */
#include <dwaudio.h>
#include <dwdrive.h>
#include <stdio.h>

int main(void) {
  uint32_t code = ctrlInit();
  if (code != CDR_OK) {
    printf("ctrlInit: %u\n", (unsigned)code);
    return 1;
  }
  _cdrDriveEntry_t list[56];
  uint8_t count = 0;
  code = ctrlGetCdrID(&count, list);
  if (code != CDR_OK || count == 0) {
    printf("ctrlGetCdrID: %u, %u recorders\n", (unsigned)code, (unsigned)count);
    return 1;
  }
  printf("recorder: %.16s\n", list[0].strProductId);
  code = ctrlSelDrive(list[0].dwDriveId, NULL);
  if (code != CDR_OK) {
    printf("ctrlSelDrive: %u\n", (unsigned)code);
    return 1;
  }
  printf("test unit ready: %u\n", (unsigned)cdrTestUnitReady());
  int32_t version = 0;
  CDDAGetVersion(&version);
  printf("audio library version: %d\n", (int)version);
  ctrlClose();
  return 0;
}
