// Sampled sound: six WAV files in slots, each played from its start on request.
#pragma once
#include <cstdint>

struct Window;

constexpr int SOUND_SLOTS = 32;

constexpr int SND_LASER = 0;
constexpr int SND_EXPLOSION = 1;
constexpr int SND_DOOR = 2;
constexpr int SND_THUD = 3;
constexpr int SND_MUSIC1 = 4;
constexpr int SND_MUSIC2 = 5;

int OpenSound(Window* window);
void CloseSound();
int PlaySoundSlot(int slot);
int StopAllSounds();
int LoadSoundSlot(const char* name, int slot);
