// Recording a file as the next audio track of the disc in the destination recorder.
#pragma once

#include <cstdint>
#include <string>

namespace dwaudio {

// identity: the source disc's identity when source and destination are one recorder (the job
// then waits for the disc exchange), else 0.
int WriteAudioTrack(const std::string& path, std::uint32_t identity);
// Clears the WAV header at the start of the first chunk (up to and including the data size).
void BlankWavHeader(std::uint8_t* chunk);

}  // namespace dwaudio
