// The data-track volume: one directory tree with its naming standard and volume fields, laid
// out and written as an ISO 9660 image (with a Joliet hierarchy when the naming standard asks).
#pragma once

#include <cstdint>

class CVfsVolume {
public:
    CVfsVolume();
    ~CVfsVolume();
    CVfsVolume(const CVfsVolume&) = delete;
    CVfsVolume& operator=(const CVfsVolume&) = delete;

    // Lays the image out from startAddr and returns its length in blocks.
    std::uint32_t LayOut(std::uint32_t startAddr);
    // Number of entries directly below the root.
    int RootEntryCount() const;
};
