/* A C program linked against dwdrive alone: the scan finds the embedded default recorder. */
#include <stdio.h>

#include "dwdrive.h"

int main(void) {
  const uint32_t init = ctrlInit();
  _cdrDriveEntry_t list[56];
  uint8_t count = 0;
  const uint32_t scan = ctrlGetCdrID(&count, list);
  printf("ctrlInit() = %u, ctrlGetCdrID() = %u, %u recorder(s)\n", (unsigned)init, (unsigned)scan,
         (unsigned)count);
  return init == CDR_OK && scan == CDR_OK && count >= 1 ? 0 : 1;
}
