/* A C program linked against dwrecsvc alone: the audio library reaches the default recorder. */
#include <stdio.h>

#include "dwrecsvc.h"

int main(void) {
  const int result = rbInitialize();
  printf("rbInitialize() = %d\n", result);
  return result == 0 ? 0 : 1;
}
