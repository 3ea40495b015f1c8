// The music: a small step sequencer that plays the score of data/music.txt with synthesised voices.
#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "sound.h"

namespace {

// Turns one named phrase of a text score into a mono buffer of samples. RenderPhrase first reads
// the whole score, keeping the tempo, the voice levels and the tracks of the wanted phrase, then
// turns each track's step tokens into Events. NoteHz gives their pitches and AddVoice adds their
// sound to a buffer for that track. The track buffers are mixed by level and the end is faded
// last, so the fade covers tails and echoes too.
constexpr double PI = 3.14159265358979;

// A one-pole filter that moves y a fraction a of the way to each input. y carries over between
// calls, so each signal needs its own instance, run once per sample in order.
struct LowPass {
    double y = 0;
    double Run(double x, double cutoff) {
        double a = 1 - std::exp(-2 * PI * std::min(cutoff, 10000.0) / SAMPLE_RATE);
        y += a * (x - y);
        return y;
    }
};

// A note or hit on the step grid: start step, length in steps, pitches (Hz), accent.
struct Event {
    int step, length;
    std::vector<double> freqs;
    bool accent;
};

// Accepts a capital letter, an optional # or b, and exactly one octave digit; anything else leaves
// *ok false. Example: "Bb3" gives 11 - 1 = 10 semitones, 12 * 4 + 10 = 58, and 440 * 2^(-11/12),
// about 233.1 Hz.
double NoteHz(const std::string& name, bool* ok) {
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    *ok = false;
    if (name.size() < 2 || !base.count(name[0])) return 0;
    int semis = base.at(name[0]);
    size_t i = 1;
    if (name[i] == '#') ++semis, ++i;
    else if (name[i] == 'b') --semis, ++i;
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    int octave = name[i] - '0';
    if (i + 1 != name.size()) return 0;
    *ok = true;
    int midi = 12 * (octave + 1) + semis;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Voices: each renders one event of `seconds` held length into the buffer at `start`.
void AddVoice(Wave& out, size_t start, const std::string& voice, const Event& e, double heldSeconds, Rng& rng) {
    double tail = voice == "pad" ? 0.35 : voice == "lead" ? 0.12 : voice == "bass" ? 0.05 : 0.03;
    // Drums have a fixed length and ignore heldSeconds. Zero marks a pitched voice, and the later
    // drumLen > 0 test relies on that.
    double drumLen = voice == "kick" ? 0.32 : voice == "snare" ? 0.26 : voice == "hat" ? (e.accent ? 0.3 : 0.06)
                   : voice == "crash" ? 2.0 : voice == "tom" ? 0.3 : 0;
    double len = drumLen > 0 ? drumLen : heldSeconds + tail;
    size_t n = size_t(len * SAMPLE_RATE);
    LowPass lp1, lp2, lp3;
    // Three oscillator phases per note, note k using 3k to 3k + 2. The minimum of one note gives
    // drums their phases[0] when the event has no pitches.
    std::vector<double> phases(std::max<size_t>(1, e.freqs.size()) * 3, 0.0);
    for (size_t i = 0; i < n && start + i < out.size(); ++i) {
        double t = double(i) / SAMPLE_RATE;
        // Full level while the note is held, then a straight fall to zero over the tail.
        double rel = t < heldSeconds ? 1.0 : std::max(0.0, 1 - (t - heldSeconds) / std::max(tail, 1e-3));
        double v = 0;
        if (voice == "kick") {
            // The pitch drops from 158 Hz toward 48. Adding up the phase, rather than computing it
            // from t, keeps the wave continuous while the frequency moves.
            double f = 48 + 110 * std::exp(-t * 28);
            phases[0] += f / SAMPLE_RATE;
            v = std::sin(2 * PI * phases[0]) * std::exp(-t * 9) + (t < 0.01 ? (rng.unit() - 0.5) * 0.6 * std::exp(-t * 700) : 0);
            v = std::tanh(v * 1.5);
        } else if (voice == "snare") {
            double noise = rng.unit() * 2 - 1;
            // Subtracting the low-passed noise from the noise leaves the high part.
            double hp = noise - lp1.Run(noise, 1500);
            phases[0] += 185 / SAMPLE_RATE;
            v = hp * std::exp(-t * 16) * 0.9 + std::sin(2 * PI * phases[0]) * std::exp(-t * 30) * 0.6;
        } else if (voice == "tom") {
            double f = e.freqs.empty() ? 110 : e.freqs[0];
            phases[0] += f * (1 + 0.5 * std::exp(-t * 20)) / SAMPLE_RATE;
            v = std::sin(2 * PI * phases[0]) * std::exp(-t * 11);
        } else if (voice == "hat" || voice == "crash") {
            double noise = rng.unit() * 2 - 1;
            double hp = noise - lp1.Run(noise, voice == "crash" ? 4000 : 7000);
            double decay = voice == "crash" ? 2.2 : e.accent ? 11 : 55;
            v = hp * std::exp(-t * decay) * (voice == "crash" ? 0.8 : 1.0);
        }
        if (drumLen > 0) {
            // A drum starts within a millisecond and fades over its last 15 ms, so neither end clicks.
            v *= std::min(1.0, t / 0.001) * std::min(1.0, (len - t) / 0.015);
        } else {
            for (size_t k = 0; k < e.freqs.size(); ++k) {
                double f = e.freqs[k];
                // Vibrato of 0.6 % at 5.5 Hz, growing from nothing over the first quarter second.
                if (voice == "lead") f *= 1 + 0.006 * std::sin(2 * PI * 5.5 * t) * std::min(1.0, t / 0.25);
                if (voice == "bass") {
                    // Two saws detuned by 0.3 % up and down beat against each other; the third
                    // phase is a sine one octave lower.
                    phases[3 * k] += f * 1.003 / SAMPLE_RATE;
                    phases[3 * k + 1] += f * 0.997 / SAMPLE_RATE;
                    phases[3 * k + 2] += f * 0.5 / SAMPLE_RATE;
                    double s1 = 2 * (phases[3 * k] - std::floor(phases[3 * k])) - 1;
                    double s2 = 2 * (phases[3 * k + 1] - std::floor(phases[3 * k + 1])) - 1;
                    double sub = std::sin(2 * PI * phases[3 * k + 2]);
                    v += (s1 + s2) * 0.5 + sub * 0.6;
                } else if (voice == "hook") {
                    phases[3 * k] += f / SAMPLE_RATE;
                    double ph = phases[3 * k] - std::floor(phases[3 * k]);
                    // A quarter-width pulse. The low side is -0.33 so that the average stays near
                    // zero: 0.25 * 1 - 0.75 * 0.33 = 0.0025.
                    v += (ph < 0.25 ? 1.0 : -0.33) + std::sin(2 * PI * phases[3 * k] * 2) * 0.3;
                } else if (voice == "lead") {
                    phases[3 * k] += f / SAMPLE_RATE;
                    phases[3 * k + 1] += f * 1.005 / SAMPLE_RATE;
                    double ph = phases[3 * k] - std::floor(phases[3 * k]);
                    double ph2 = phases[3 * k + 1] - std::floor(phases[3 * k + 1]);
                    v += (2 * ph - 1) * 0.6 + (ph2 < 0.4 ? 0.5 : -0.5);
                } else {   // pad
                    for (int d = 0; d < 3; ++d) {
                        phases[3 * k + d] += f * (1 + (d - 1) * 0.004) / SAMPLE_RATE;
                        v += (2 * (phases[3 * k + d] - std::floor(phases[3 * k + d])) - 1) / 3;
                    }
                }
            }
            // The cutoff starts at 2380 Hz, or 3700 with an accent, and sinks to 180. For the bass
            // the accent changes brightness, not gain.
            if (voice == "bass") v = lp1.Run(v, 180 + 2200 * std::exp(-t * 14) * (e.accent ? 1.6 : 1.0));
            else if (voice == "hook") v = lp1.Run(v, 900 + 4000 * std::exp(-t * 10)) * std::exp(-t * 5);
            else if (voice == "lead") v = lp2.Run(lp1.Run(v, 3200), 5000);
            else v = lp2.Run(lp1.Run(v, 1100), 1600);
            double attack = voice == "pad" ? 0.18 : voice == "lead" ? 0.012 : 0.003;
            v *= std::min(1.0, t / attack) * rel;
        }
        // Added, not assigned, so a tail can ring under the next note.
        out[start + i] += v;
    }
}

}  // namespace

bool RenderPhrase(const std::string& scorePath, const std::string& name, double maxSeconds, Wave* out) {
    std::vector<std::string> lines;
    if (!ReadTextLines(scorePath, &lines)) return false;
    double beat = 0.4825;
    std::map<std::string, double> levels = {{"kick", 0.8}, {"snare", 0.45}, {"hat", 0.14}, {"crash", 0.22},
                                            {"tom", 0.5}, {"bass", 0.34}, {"hook", 0.2}, {"lead", 0.2}, {"pad", 0.16}};
    std::string current;
    double fadeSeconds = 0.006;
    std::vector<std::pair<std::string, std::vector<std::string>>> tracks;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i].substr(0, lines[i].find('#'));
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        if (word == "beat") {
            in >> beat;
        } else if (word == "level") {
            std::string voice;
            double v;
            in >> voice >> v;
            // This also registers a new voice name, which the track check below then accepts;
            // AddVoice plays an unknown name through its pad branch.
            levels[voice] = v;
        } else if (word == "phrase") {
            in >> current;
        } else if (word == "fade" && current == name) {
            in >> fadeSeconds;
        } else if (current == name) {
            if (!levels.count(word)) {
                std::fprintf(stderr, "%s:%zu: unknown voice '%s'\n", scorePath.c_str(), i + 1, word.c_str());
                return false;
            }
            std::vector<std::string> steps;
            std::string tok;
            // Bar marks are only for the reader and take up no step.
            while (in >> tok)
                if (tok != "|") steps.push_back(tok);
            tracks.push_back({word, steps});
        }
    }
    if (tracks.empty()) {
        std::fprintf(stderr, "%s: no phrase '%s'\n", scorePath.c_str(), name.c_str());
        return false;
    }
    // Four steps to a beat: the default 0.4825 s gives 0.120625 s per step. The last beat line in
    // the score counts, whichever phrase it stands in.
    const double stepSeconds = beat / 4;
    *out = Wave(size_t(maxSeconds * SAMPLE_RATE), 0.0);
    // The fixed seed makes each run give the same noise. The tracks share the generator, so a
    // changed drum track alters the noise of those after it.
    Rng rng(777);
    for (auto& [voice, steps] : tracks) {
        Wave part(out->size(), 0.0);
        for (size_t s = 0; s < steps.size(); ++s) {
            const std::string& tok = steps[s];
            // Rests are silent, and a "-" was already counted into the length of the note before
            // it: "A2 - - ." is one event of 3 steps.
            if (tok == "." || tok == "-") continue;
            Event e{int(s), 1, {}, false};
            while (e.step + e.length < int(steps.size()) && steps[e.step + e.length] == "-") ++e.length;
            std::string body = tok;
            if (body.back() == '!') e.accent = true, body.pop_back();
            if (body != "x" && body != "o") {
                std::istringstream chord(body);
                std::string note;
                while (std::getline(chord, note, '+')) {
                    bool ok;
                    double hz = NoteHz(note, &ok);
                    if (!ok) {
                        std::fprintf(stderr, "%s: phrase %s, %s step %zu: bad note '%s'\n", scorePath.c_str(),
                                     name.c_str(), voice.c_str(), s + 1, note.c_str());
                        return false;
                    }
                    e.freqs.push_back(hz);
                }
            } else {
                e.accent = body == "o";
            }
            // Computed from the step number instead of summed up, so rounding errors don't build
            // up along the phrase.
            size_t start = size_t(std::lround(e.step * stepSeconds * SAMPLE_RATE));
            AddVoice(part, start, voice, e, e.length * stepSeconds * 0.92, rng);
        }
        // The lead gets a dotted-eighth echo.
        if (voice == "lead") {
            size_t delay = size_t(std::lround(3 * stepSeconds * SAMPLE_RATE));
            // Runs forward in place, so it reads samples that already hold an echo, and the
            // repeats fade as 0.32, 0.1024 and so on.
            for (size_t i = delay; i < part.size(); ++i) part[i] += part[i - delay] * 0.32;
        }
        for (size_t i = 0; i < out->size(); ++i) (*out)[i] += part[i] * levels[voice];
    }
    // The end fades (at least a few milliseconds, so the cut never clicks).
    size_t fade = size_t(std::max(0.006, fadeSeconds) * SAMPLE_RATE);
    for (size_t i = 0; i < fade && i < out->size(); ++i) {
        // i counts back from the last sample, which becomes exactly zero; halfway through the fade
        // the gain is 0.25.
        double g = double(i) / fade;
        (*out)[out->size() - 1 - i] *= g * g;
    }
    return true;
}
