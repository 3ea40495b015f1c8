// Synthesised sound effects and the WAV writer.
#include "sound.h"

#include <algorithm>

// Computes four sound effects sample by sample and packs waves into WAV bytes. Each effect takes
// its length from Settings, fills a Blank wave from running phases, noise and LowPass filters
// shaped by envelopes, and returns it without a common level. Fading and levelling are separate
// steps: FadeEnds edits a wave in place, PeakGain measures a group of waves, and WavBytes applies
// a gain while writing. The noise of each effect comes from its own Rng with a fixed seed, so it
// doesn't depend on which effects were made before.
static constexpr double PI = 3.14159265358979;

double PeakOf(const Wave& wave) {
    double peak = 0;
    for (double v : wave) peak = std::max(peak, std::abs(v));
    return peak;
}

// One gain for the whole group keeps the waves' loudness relative to each other. The peak starts
// at 1e-9 so that silence doesn't divide by zero. For a peak of 0.5 and -6 dB the gain is 0.501 /
// 0.5, about 1.
double PeakGain(const std::vector<const Wave*>& waves, double peakDb) {
    double peak = 1e-9;
    for (const Wave* w : waves) peak = std::max(peak, PeakOf(*w));
    return std::pow(10.0, peakDb / 20) / peak;
}

void FadeEnds(Wave& wave, double seconds) {
    // Half the wave is the limit, so the two fades can't overlap in a short sound.
    size_t n = std::min(wave.size() / 2, size_t(seconds * SAMPLE_RATE));
    for (size_t i = 0; i < n; ++i) {
        double g = 0.5 - 0.5 * std::cos(PI * double(i) / double(n));
        wave[i] *= g;
        wave[wave.size() - 1 - i] *= g;
    }
}

Bytes WavBytes(const Wave& wave, double gain) {
    uint32_t dataBytes = uint32_t(wave.size() * 2);
    Bytes out = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out the first eight bytes: 1000 samples give 2000 + 36 = 2036.
    PutLE32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE32(out, 16);
    PutLE16(out, 1);                 // PCM
    PutLE16(out, 1);                 // mono
    PutLE32(out, SAMPLE_RATE);
    PutLE32(out, SAMPLE_RATE * 2);
    PutLE16(out, 2);
    PutLE16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE32(out, dataBytes);
    for (double v : wave) {
        // Clamped before the cast, so a sample that is too loud flattens instead of wrapping round
        // to the opposite sign.
        long s = std::lround(Clamp(v * gain, -1.0, 1.0) * 32767.0);
        PutLE16(out, uint16_t(int16_t(s)));
    }
    return out;
}

// One-pole low-pass whose cutoff may change per sample.
struct LowPass {
    double y = 0;
    double Run(double x, double cutoff) {
        // A higher cutoff follows the input faster: a is about 0.82 at 6000 Hz and 0.025 at 90 Hz.
        // y carries over between samples, so each filter stage needs a LowPass of its own.
        double a = 1 - std::exp(-2 * PI * cutoff / SAMPLE_RATE);
        y += a * (x - y);
        return y;
    }
};

static Wave Blank(double seconds) { return Wave(size_t(seconds * SAMPLE_RATE), 0.0); }

Wave LaserSound(const Settings& s) {
    double len = s.num("laser.seconds", 0.16), f0 = s.num("laser.start_hz", 2200), f1 = s.num("laser.end_hz", 240);
    Wave w = Blank(len);
    Rng rng(11);
    double phase = 0, phase2 = 0;
    LowPass lp;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / SAMPLE_RATE, u = t / len;
        double f = f0 * std::pow(f1 / f0, std::pow(u, 0.7));
        // Adding up f / SAMPLE_RATE counts cycles, which keeps the waveform unbroken while the
        // pitch glides.
        phase += f / SAMPLE_RATE;
        phase2 += f * 0.503 / SAMPLE_RATE;
        double saw = 2 * (phase - std::floor(phase)) - 1;
        double sq = (phase2 - std::floor(phase2)) < 0.5 ? 0.6 : -0.6;
        double noise = (rng.unit() * 2 - 1) * 0.25 * (1 - u);
        double env = std::min(1.0, t / 0.003) * std::pow(1 - u, 1.6);
        w[i] = lp.Run(saw * 0.7 + sq * 0.4 + noise, 6000 - 4000 * u) * env;
    }
    return w;
}

Wave ExplosionSound(const Settings& s) {
    double len = s.num("explosion.seconds", 0.85);
    Wave w = Blank(len);
    Rng rng(22);
    LowPass a, b, rumble;
    double thumpPhase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / SAMPLE_RATE, u = t / len;
        double n = rng.unit() * 2 - 1;
        // Crackle: occasional louder grains early on.
        if (rng.range(1000) < int(30 * (1 - u))) n *= 3;
        double cutoff = 150 + 3200 * std::pow(1 - u, 3);
        double body = b.Run(a.Run(n, cutoff), cutoff * 1.2);
        double low = rumble.Run(n, 90) * 3.0;
        double env = std::min(1.0, t / 0.004) * std::pow(1 - u, 1.8);
        // The pitch of the thump falls from 70 to 30 Hz over the first quarter second.
        thumpPhase += (70 - 40 * std::min(1.0, t / 0.25)) / SAMPLE_RATE;
        double thump = std::sin(2 * PI * thumpPhase) * std::exp(-t * 9);
        w[i] = std::tanh((body * 1.6 + low) * env * 1.4 + thump * 0.9);
    }
    return w;
}

Wave DoorSound(const Settings& s) {
    double len = s.num("door.seconds", 0.62);
    Wave w = Blank(len);
    Rng rng(33);
    LowPass lp1, lp2, hp;
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / SAMPLE_RATE, u = t / len;
        double n = rng.unit() * 2 - 1;
        // The whoosh: band of noise that opens up and closes again.
        double centre = 500 + 1600 * std::sin(PI * u);
        double band = lp2.Run(lp1.Run(n, centre), centre) - hp.Run(n, centre * 0.35) * 0.0;
        double whoosh = band * std::sin(PI * std::min(1.0, u * 1.1)) * 1.8;
        // The servo: a soft saw gliding up.
        phase += (150 + 70 * u) / SAMPLE_RATE;
        double servo = (2 * (phase - std::floor(phase)) - 1) * 0.12 * std::sin(PI * u);
        // Latch clicks at both ends.
        double click = 0;
        double tEnd = len - 0.05;
        // The first latch waits out the file's fade-in, which would otherwise swallow it.
        double d0 = t - 0.004;
        if (d0 >= 0 && d0 < 0.012)
            click = (rng.unit() * 2 - 1) * std::exp(-d0 * 400) + std::sin(2 * PI * 1800 * d0) * std::exp(-d0 * 300);
        if (t > tEnd && t < tEnd + 0.02) {
            double d = t - tEnd;
            click = ((rng.unit() * 2 - 1) * 0.8 + std::sin(2 * PI * 1100 * d)) * std::exp(-d * 300);
        }
        w[i] = whoosh + servo + click * 0.9;
    }
    return w;
}

Wave ThudSound(const Settings& s) {
    double len = s.num("thud.seconds", 0.11);
    Wave w = Blank(len);
    Rng rng(44);
    double phase = 0;
    LowPass lp;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / SAMPLE_RATE;
        phase += (140 - 70 * std::min(1.0, t / 0.06)) / SAMPLE_RATE;
        double knock = std::sin(2 * PI * phase) * std::exp(-t * 38);
        // The click waits out the file's fade-in.
        double tc = std::max(0.0, t - 0.003);
        // The filter keeps running during the first 3 ms while the gate mutes it, and tc holds the
        // decay at full strength until then.
        double click = lp.Run(rng.unit() * 2 - 1, 3500) * std::exp(-tc * 260) * 1.5 * (t >= 0.003);
        w[i] = std::tanh((knock + click) * 1.3) * std::min(1.0, (len - t) / 0.01);
    }
    return w;
}
