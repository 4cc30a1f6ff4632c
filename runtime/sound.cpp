#include "runtime/sound.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace rt {

namespace {

struct AudioDevice {
  SDL_AudioDeviceID id = 0;
  SDL_AudioSpec spec{};

  AudioDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec, 0);
  }
  ~AudioDevice() {
    if (id != 0) SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

AudioDevice& device() {
  static AudioDevice audio;
  return audio;
}

}  // namespace

void playWaveBlocking(const std::string& path) {
  AudioDevice& audio = device();
  if (audio.id == 0) return;

  SDL_AudioSpec fileSpec;
  Uint8* fileData = nullptr;
  Uint32 fileLength = 0;
  if (!SDL_LoadWAV(path.c_str(), &fileSpec, &fileData, &fileLength)) return;

  SDL_AudioStream* stream = SDL_NewAudioStream(fileSpec.format, fileSpec.channels, fileSpec.freq,
                                               audio.spec.format, audio.spec.channels, audio.spec.freq);
  if (!stream) {
    SDL_FreeWAV(fileData);
    return;
  }
  SDL_AudioStreamPut(stream, fileData, static_cast<int>(fileLength));
  SDL_AudioStreamFlush(stream);
  SDL_FreeWAV(fileData);
  const int available = SDL_AudioStreamAvailable(stream);
  std::vector<Uint8> converted(static_cast<size_t>(std::max(0, available)));
  const int got = SDL_AudioStreamGet(stream, converted.data(), available);
  SDL_FreeAudioStream(stream);
  if (got <= 0) return;

  SDL_ClearQueuedAudio(audio.id);
  SDL_QueueAudio(audio.id, converted.data(), static_cast<Uint32>(got));
  SDL_PauseAudioDevice(audio.id, 0);

  const int frameBytes = SDL_AUDIO_BITSIZE(audio.spec.format) / 8 * audio.spec.channels;
  const auto length = std::chrono::milliseconds(int64_t(got) * 1000 / (int64_t(frameBytes) * audio.spec.freq));
  const auto bufferTime = std::chrono::milliseconds(int64_t(audio.spec.samples) * 1000 / audio.spec.freq);
  std::this_thread::sleep_for(length);
  // The device may lag behind the clock; wait for the queue to drain, but never much past the length.
  const auto deadline = std::chrono::steady_clock::now() + length / 4 + bufferTime * 2;
  while (SDL_GetQueuedAudioSize(audio.id) > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(bufferTime);  // the last buffer still has to be heard
  SDL_PauseAudioDevice(audio.id, 1);
}

}  // namespace rt
