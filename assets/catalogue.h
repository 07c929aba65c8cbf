// Assets: the catalogue that makes embedded files known by name to the picture and sound loaders.
#pragma once

#include <cstdint>
#include <string>

// The bytes of one catalogued file, served in place: never copied, changed or freed.
struct AssetBytes
{
    const unsigned char* bytes = nullptr;
    int32_t size = 0;
};

// Makes a file known under `name` (exact, case-sensitive). Gives 1 when added, 0 when the name
// is already known, in which case the first registration stays. Called by start-up before
// anything else runs.
int RegisterAsset(const std::string& name, const unsigned char* bytes, int32_t size);

// The file registered under exactly `name`, or no bytes and size 0.
AssetBytes FindAsset(const std::string& name);

// Registers the ten files built into the program, in the order the game loads them.
void RegisterEmbeddedAssets();
