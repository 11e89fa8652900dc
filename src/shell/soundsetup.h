// The sound set-up: the menu that chooses the sound device and the mixing rate, and the
// start-up test for the title music.
#pragma once

#include <cstdint>
#include <string>

constexpr int16_t TitleMusic = 130;
constexpr uint16_t MusicCheckOffset = 13000;
constexpr uint16_t LowestMixRate = 5000, HighestMixRate = 45000, DefaultMixRate = 13000;

// Which rows the menu showed as present, as of its last opening.
extern bool DeviceAvailable[16];
// The title music each sample issue ships with: bytes 1, 2, 3 and 5 of the eight at offset
// 13000, by issue code; generated from the modules when the issues are built.
struct TitleMusicSignature {
    char Code[3];
    uint8_t Bytes[4];
};
extern const TitleMusicSignature TitleMusicSignatures[];
extern const int TitleMusicSignatureCount;
// The signature of an issue's title music; null for an issue the program knows no music of.
const uint8_t* TitleMusicSignatureOf(const std::string& code);

bool CheckMusicFile(int16_t n);
void SoundSetup();

// Tests.
void ResetSoundSetup();
