/* A C program linked against dwbridge alone: the embedded default recorder is there. */
#include <stdint.h>
#include <stdio.h>

uint32_t GetASPI32SupportInfo(void);

int main(void) {
  const uint32_t info = GetASPI32SupportInfo();
  printf("GetASPI32SupportInfo() = 0x%04x\n", (unsigned)(info & 0xFFFF));
  /* at least one host adapter, and the second byte says adapters exist (1) */
  return (info & 0xFF) >= 1 && ((info >> 8) & 0xFF) == 1 ? 0 : 1;
}
