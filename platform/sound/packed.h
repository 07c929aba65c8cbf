// Platform: the game's sounds as they are built into it, packed. A 16-bit PCM WAV file's samples
// follow closely from the ones before them: each stored as what a linear predictor, fitted to its
// stretch of the sound, misses it by, the game's five sounds deflate to a third of their size,
// the held jingle to a quarter. Unpacking gives back the very bytes that were packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// `wav` packed, or nothing when zlib cannot (out of memory). A file that is not a plain
// 44-byte-header WAV of 16-bit samples is only deflated.
std::vector<uint8_t> PackSound(const std::vector<uint8_t>& wav);

// True when `bytes` are a packed sound that unpacks whole, into `*wav`, the file that was packed.
// `*packed` says whether they are a packed sound at all: packed and false is a damaged one (or
// one that would unpack to more than 64 MiB).
bool UnpackSound(const uint8_t* bytes, size_t size, std::vector<uint8_t>* wav, bool* packed);

}  // namespace platform
