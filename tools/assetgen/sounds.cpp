#include "sounds.h"

#include "noise.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

size_t samplesFor(double seconds) { return size_t(std::lround(seconds * kSampleRate)); }

// A short fade at both ends keeps the first and last samples from clicking.
void fadeEnds(std::vector<float>& samples, double seconds) {
  const size_t n = std::min(samplesFor(seconds), samples.size() / 2);
  for (size_t i = 0; i < n; ++i) {
    const float k = float(i) / float(n);
    samples[i] *= k;
    samples[samples.size() - 1 - i] *= k;
  }
}

struct Note {
  double frequency, start, length;
  bool held;
};

// One tongued brass note added into `out`. The tone is a stack of harmonics
// whose upper partials grow with loudness, which is what makes brass sound
// brassy; the pitch scoops up into each note and the held note gets vibrato.
void addBrassNote(std::vector<float>& out, const Note& note, Rng& rng) {
  const double release = note.held ? 0.16 : 0.045;
  const size_t first = samplesFor(note.start);
  const size_t count = samplesFor(note.length + release);
  double phase = 0.0;
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    const double t = double(i) / kSampleRate;
    double env = (1.0 - std::exp(-t / 0.012)) * (0.82 + 0.18 * std::exp(-t / 0.06));
    if (t > note.length)
      env *= std::exp(-(t - note.length) / (release / 4.0));
    const double scoop = -0.7 * std::exp(-t / 0.03);
    const double vibratoDepth = note.held ? 0.22 * std::clamp((t - 0.12) / 0.2, 0.0, 1.0) : 0.0;
    const double semitones = scoop + vibratoDepth * std::sin(kTwoPi * 5.6 * t);
    const double f = note.frequency * std::pow(2.0, semitones / 12.0);
    phase += kTwoPi * f / kSampleRate;

    const double tilt = 1.9 - 1.1 * env;
    double tone = 0.0, weights = 0.0;
    for (int k = 1; k * f < 9000.0; ++k) {
      // A broad bump around 1.4 kHz stands in for the bell's resonance.
      const double formant = 1.0 + 1.4 * std::exp(-std::pow((k * f - 1400.0) / 1000.0, 2));
      const double weight = formant * std::pow(double(k), -tilt);
      tone += weight * std::sin(k * phase);
      weights += weight;
    }
    // Mild saturation rounds off the peaks the way an overblown horn does.
    tone = std::tanh(2.0 * tone / weights) / std::tanh(2.0);
    // A breath of noise at the start of the note, as the lips begin to buzz.
    const double breath = 0.05 * std::exp(-t / 0.02) * rng.signedUnit();
    out[first + i] += float(env * tone + breath);
  }
}

// A two-pole low-pass filter whose cutoff can change every sample.
class LowPass {
public:
  float step(float in, double cutoff) {
    const double g = std::tan(std::numbers::pi * std::min(cutoff, kSampleRate * 0.45) / kSampleRate);
    const double k = 1.2; // Fairly damped: no ringing peak at the cutoff.
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double v1 = a1 * (ic1_ + g * (in - ic2_));
    const double v2 = ic2_ + g * v1;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return float(v2);
  }

private:
  double ic1_ = 0.0, ic2_ = 0.0;
};

} // namespace

std::vector<float> synthTrumpet() {
  // A rising fanfare: G4, C5, E5, then a held G5.
  const Note notes[] = {
      {392.00, 0.00, 0.12, false},
      {523.25, 0.14, 0.12, false},
      {659.26, 0.28, 0.12, false},
      {783.99, 0.42, 0.48, true},
  };
  std::vector<float> out(samplesFor(1.08));
  Rng rng(101);
  for (const Note& n : notes)
    addBrassNote(out, n, rng);
  fadeEnds(out, 0.004);
  normalise(out, -1.0);
  return out;
}

std::vector<float> synthExplosion() {
  std::vector<float> out(samplesFor(1.2));
  Rng rng(202);
  LowPass body, rumble;
  double thumpPhase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / kSampleRate;
    const float white = float(rng.signedUnit());
    const double attack = 1.0 - std::exp(-t / 0.003);

    // The blast: noise whose cutoff falls from a roar to a rumble as it decays.
    const double cutoff = 180.0 + 3600.0 * std::exp(-t / 0.09);
    const double blast = body.step(white, cutoff) * std::exp(-t / 0.32);
    const double crack = white * 0.35 * std::exp(-t / 0.025);
    const double low = rumble.step(white, 90.0) * 2.5 * std::exp(-t / 0.5);

    // The thump: a sine dropping from a punch to a subsonic rumble.
    const double thumpFreq = 36.0 + 95.0 * std::exp(-t / 0.07);
    thumpPhase += kTwoPi * thumpFreq / kSampleRate;
    const double thump = std::sin(thumpPhase) * std::exp(-t / 0.22);

    out[i] = float(attack * (1.1 * blast + crack + low + 0.9 * thump));
  }
  fadeEnds(out, 0.06);
  normalise(out, -1.0);
  return out;
}

void normalise(std::vector<float>& samples, double peakDb) {
  float peak = 0.0f;
  for (float s : samples)
    peak = std::max(peak, std::abs(s));
  if (peak <= 0.0f)
    return;
  const float gain = float(std::pow(10.0, peakDb / 20.0)) / peak;
  for (float& s : samples)
    s *= gain;
}

QByteArray wavFile(const std::vector<float>& samples, int sampleRate) {
  constexpr int kChannels = 1, kBytesPerSample = 2;
  const quint32 dataBytes = quint32(samples.size() * kBytesPerSample * kChannels);
  QByteArray out;
  out.reserve(44 + int(dataBytes));
  auto u32 = [&](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
  };
  auto u16 = [&](quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
  };
  out.append("RIFF", 4);
  u32(36 + dataBytes);
  out.append("WAVE", 4);
  out.append("fmt ", 4);
  u32(16);
  u16(1); // PCM
  u16(kChannels);
  u32(quint32(sampleRate));
  u32(quint32(sampleRate * kChannels * kBytesPerSample));
  u16(kChannels * kBytesPerSample);
  u16(16);
  out.append("data", 4);
  u32(dataBytes);
  for (float s : samples)
    u16(quint16(qint16(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
  return out;
}

} // namespace assetgen
