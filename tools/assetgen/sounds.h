#pragma once

#include <QByteArray>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;

// Mono samples in [-1, 1] at kSampleRate.
std::vector<float> synthTrumpet();
std::vector<float> synthExplosion();

// Scales the samples so the loudest one sits at peakDb decibels below full scale.
void normalise(std::vector<float>& samples, double peakDb);

// A complete 16-bit PCM mono WAV file.
QByteArray wavFile(const std::vector<float>& samples, int sampleRate);

} // namespace assetgen
