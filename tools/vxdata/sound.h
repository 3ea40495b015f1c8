// Sound effects and music phrases synthesised into 22,050 Hz 16-bit mono WAV files.
#pragma once
#include <string>
#include <vector>

#include "art.h"

constexpr int SAMPLE_RATE = 22050;

using Wave = std::vector<double>;   // samples in -1..1

// A canonical 44-byte-header PCM WAV of the wave times gain (clipped to full scale).
Bytes WavBytes(const Wave& wave, double gain);
// The largest magnitude of the wave.
double PeakOf(const Wave& wave);
// The gain that puts the loudest peak of all the waves at peakDb dBFS.
double PeakGain(const std::vector<const Wave*>& waves, double peakDb);
// Raises the first and lowers the last `seconds` along a half cosine, so playback starts and stops at zero.
void FadeEnds(Wave& wave, double seconds);

Wave LaserSound(const Settings& s);
Wave ExplosionSound(const Settings& s);
Wave DoorSound(const Settings& s);
Wave ThudSound(const Settings& s);

// Renders phrase `name` of the score (data/music.txt), cut to at most maxSeconds. False with a message.
bool RenderPhrase(const std::string& scorePath, const std::string& name, double maxSeconds, Wave* out);
