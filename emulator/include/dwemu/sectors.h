// Raw 2352-byte CD sectors: synthesis from the user data a host wrote, and their checks.
//
// A recorder keeps what the host wrote in the track's block size; a raw read or an image export
// needs the full sector as it lies on the disc: the sync pattern, the header with the BCD
// address and the mode, the Mode 2 subheaders, the EDC and the two Reed-Solomon parity layers
// (P and Q) of the Yellow Book. The layouts and codes follow ECMA-130.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dwemu/export.h"

namespace dwemu {

inline constexpr std::size_t kRawSectorSize = 2352;

// Sector mode numbers, the same numbers as the drive API's track modes.
inline constexpr std::uint8_t kSectorMode2 = 0;       // formless Mode 2: 2336 user bytes
inline constexpr std::uint8_t kSectorMode1 = 1;       // 2048 user bytes, EDC, P and Q parity
inline constexpr std::uint8_t kSectorMode2Form1 = 2;  // 8-byte subheader + 2048, EDC, P and Q
inline constexpr std::uint8_t kSectorMode2Form2 = 3;  // 8-byte subheader + 2324, EDC
inline constexpr std::uint8_t kSectorAudio = 4;       // 2352 bytes of samples, no header

// Byte offsets inside a raw sector.
inline constexpr std::size_t kSectorHeaderOffset = 12;  // 3 BCD bytes MSF, 1 mode byte
inline constexpr std::size_t kSectorEccPOffset = 2076;  // 172 bytes of P parity
inline constexpr std::size_t kSectorEccQOffset = 2248;  // 104 bytes of Q parity
inline constexpr std::size_t kSectorEccPSize = 172;
inline constexpr std::size_t kSectorEccQSize = 104;

// The block size a host writes for a mode (2336, 2048, 2056, 2332, 2352), 0 for an unknown mode.
DWEMU_API std::size_t HostBlockSize(std::uint8_t mode);

// Writes the BCD minute, second and frame of an address (LBA + 150) into msf. Addresses below
// -150 (a lead-in) wrap around 100 minutes as the disc's own Q addresses do.
DWEMU_API void EncodeSectorAddress(std::int32_t lba, std::uint8_t msf[3]);

// Builds the raw sector of block lba. userData holds userSize bytes of what the host wrote:
//  - Mode 1: 2048 bytes; Mode 2: 2336 bytes; audio: 2352 bytes copied as they are.
//  - Mode 2 Form 1: 2056 bytes (subheader + data) or 2048 bytes of data, which get the
//    subheader of a plain data block (submode 0x08).
//  - Mode 2 Form 2: 2332 bytes (subheader + data) or 2324 bytes of data, which get the
//    subheader of a Form 2 data block (submode 0x28).
// Shorter input is padded with zero bytes, longer input is cut at the mode's size. An unknown
// mode gives a Mode 1 sector.
DWEMU_API void SynthesizeRawSector(std::int32_t lba, std::uint8_t mode,
                                   const std::uint8_t* userData, std::size_t userSize,
                                   std::uint8_t out[kRawSectorSize]);

// The sector EDC: CRC-32 with generator (x^16+x^15+x^2+1)(x^16+x^2+x+1), that is polynomial
// 0x8001801B, bits taken least significant first, initial value 0, no final inversion. It is
// stored little-endian after the bytes it covers.
DWEMU_API std::uint32_t ComputeEdc(const std::uint8_t* data, std::size_t size);

// Fill the P parity (bytes 2076-2247, over bytes 12-2075) and then the Q parity (bytes
// 2248-2351, over bytes 12-2247) from the sector as it stands. For Mode 2 Form 1 the caller
// zeroes the header first, as the format computes the parity without it.
DWEMU_API void ComputeEccP(std::uint8_t sector[kRawSectorSize]);
DWEMU_API void ComputeEccQ(std::uint8_t sector[kRawSectorSize]);

// True when a sector's sync pattern, EDC and parity (where its format has them) agree with its
// contents. A formless Mode 2 sector and an audio sector have nothing to check. A Form 2 sector
// whose EDC field is zero does not use the EDC (the format allows that).
DWEMU_API bool CheckSector(const std::uint8_t sector[kRawSectorSize], std::uint8_t mode);

// Uses the P and Q parity to locate and repair byte errors (one per parity code word, repeated
// across both layers until nothing changes) and restores a damaged sync pattern. Returns true
// when the sector is consistent afterwards: nothing had to change, or the repair succeeded and
// the EDC agrees. Returns false when the damage is beyond the parity; the sector may then be
// partly changed. Audio and formless Mode 2 sectors carry no parity and are left as they are.
DWEMU_API bool CorrectSector(std::uint8_t sector[kRawSectorSize], std::uint8_t mode);

// The same two, with the mode read from the sector itself: the header's mode byte, and for
// Mode 2 the subheader (its two copies equal, the submode's form bit). A formless Mode 2 sector
// whose first user bytes happen to look like a subheader is taken for Form 1 or Form 2: callers
// that know the track's mode pass it.
DWEMU_API std::uint8_t GuessSectorMode(const std::uint8_t sector[kRawSectorSize]);
DWEMU_API bool CheckSector(const std::uint8_t sector[kRawSectorSize]);
DWEMU_API bool CorrectSector(std::uint8_t sector[kRawSectorSize]);

}  // namespace dwemu
