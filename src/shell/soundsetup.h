// The sound set-up: the menu that chooses the sound device and the mixing rate, and the
// start-up test for the title music.
#pragma once

#include <cstdint>

constexpr int16_t TitleMusic = 130;
constexpr uint16_t MusicCheckOffset = 13000;
constexpr uint16_t LowestMixRate = 5000, HighestMixRate = 45000, DefaultMixRate = 13000;

// Which rows the menu showed as present, as of its last opening.
extern bool DeviceAvailable[16];
// Bytes 1, 2, 3 and 5 of the eight at offset 13000 of the title music; generated from the
// module when the issue is built.
extern const uint8_t TitleMusicSignature[4];

bool CheckMusicFile(int16_t n);
void SoundSetup();

// Tests.
void ResetSoundSetup();
