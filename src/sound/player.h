// The module player: loads a four-channel, 31-instrument module into DOS memory, takes
// over the timer so that one sample is mixed and written per interrupt, and stops again.
// Also the reader's own music operations (PlayMusic, FadeOutMusic).
#pragma once

#include <cstdint>
#include <string>

#include "sound/mixer.h"
#include "sound/module.h"

// Reader globals.
extern uint16_t CurrentMusic;   // message number of the music playing, 0 = none
extern uint16_t MixRate;        // set by the sound set-up
extern uint16_t DeviceNumber;   // 255 = no sound

void SetChannelVolumes(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4);
uint16_t LoadAndPlay(const std::string& fileName, uint8_t playMode, uint8_t noVolumeSlide,
                     uint16_t mixRate, uint16_t deviceNumber);
void StopPlayer();

void PlayMusic(int16_t n);
void FadeOutMusic(int16_t pause);

// Module names supplied by the issue are opened only inside the issue directory.
bool SafeModuleName(const std::string& name);

// Tests: frees everything and puts the engine and the reader globals back to their start.
void ResetModulePlayer();
