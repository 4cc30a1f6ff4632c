#include "runtime/sound.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace rt {

namespace {

// SDL is loaded when the first sound plays, not linked: its library and the thirty it pulls in would
// otherwise slow down every start of the game. Without it the game is silent, as without a device.
#define RT_SDL_FUNCTIONS(X)                                                                                 \
  X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_OpenAudioDevice) X(SDL_CloseAudioDevice)   \
  X(SDL_RWFromFile) X(SDL_LoadWAV_RW) X(SDL_FreeWAV) X(SDL_NewAudioStream) X(SDL_AudioStreamPut)            \
  X(SDL_AudioStreamFlush) X(SDL_AudioStreamAvailable) X(SDL_AudioStreamGet) X(SDL_FreeAudioStream)         \
  X(SDL_ClearQueuedAudio) X(SDL_QueueAudio) X(SDL_PauseAudioDevice) X(SDL_GetQueuedAudioSize)

struct SdlLibrary {
#define RT_SDL_POINTER(name) decltype(&::name) name = nullptr;
  RT_SDL_FUNCTIONS(RT_SDL_POINTER)
#undef RT_SDL_POINTER
  bool loaded = false;

  SdlLibrary() {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    loaded = true;
#define RT_SDL_RESOLVE(name) loaded = (name = reinterpret_cast<decltype(name)>(dlsym(library, #name))) && loaded;
    RT_SDL_FUNCTIONS(RT_SDL_RESOLVE)
#undef RT_SDL_RESOLVE
  }
};

struct AudioDevice {
  SdlLibrary sdl;
  SDL_AudioDeviceID id = 0;
  SDL_AudioSpec spec{};

  AudioDevice() {
    if (!sdl.loaded) return;
    // SDL would otherwise turn SIGINT and SIGTERM into quit events that nobody reads, and the game
    // could no longer be stopped from outside once it has played a sound.
    sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    id = sdl.SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec, 0);
  }
  ~AudioDevice() {
    if (!sdl.loaded) return;
    if (id != 0) sdl.SDL_CloseAudioDevice(id);
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
  const SdlLibrary& sdl = audio.sdl;

  SDL_AudioSpec fileSpec;
  Uint8* fileData = nullptr;
  Uint32 fileLength = 0;
  if (!sdl.SDL_LoadWAV_RW(sdl.SDL_RWFromFile(path.c_str(), "rb"), 1, &fileSpec, &fileData, &fileLength)) return;

  SDL_AudioStream* stream = sdl.SDL_NewAudioStream(fileSpec.format, fileSpec.channels, fileSpec.freq,
                                               audio.spec.format, audio.spec.channels, audio.spec.freq);
  if (!stream) {
    sdl.SDL_FreeWAV(fileData);
    return;
  }
  sdl.SDL_AudioStreamPut(stream, fileData, static_cast<int>(fileLength));
  sdl.SDL_AudioStreamFlush(stream);
  sdl.SDL_FreeWAV(fileData);
  const int available = sdl.SDL_AudioStreamAvailable(stream);
  std::vector<Uint8> converted(static_cast<size_t>(std::max(0, available)));
  const int got = sdl.SDL_AudioStreamGet(stream, converted.data(), available);
  sdl.SDL_FreeAudioStream(stream);
  if (got <= 0) return;

  sdl.SDL_ClearQueuedAudio(audio.id);
  sdl.SDL_QueueAudio(audio.id, converted.data(), static_cast<Uint32>(got));
  sdl.SDL_PauseAudioDevice(audio.id, 0);

  const int frameBytes = SDL_AUDIO_BITSIZE(audio.spec.format) / 8 * audio.spec.channels;
  const auto length = std::chrono::milliseconds(int64_t(got) * 1000 / (int64_t(frameBytes) * audio.spec.freq));
  const auto bufferTime = std::chrono::milliseconds(int64_t(audio.spec.samples) * 1000 / audio.spec.freq);
  std::this_thread::sleep_for(length);
  // The device may lag behind the clock; wait for the queue to drain, but never much past the length.
  const auto deadline = std::chrono::steady_clock::now() + length / 4 + bufferTime * 2;
  while (sdl.SDL_GetQueuedAudioSize(audio.id) > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(bufferTime);  // the last buffer still has to be heard
  sdl.SDL_PauseAudioDevice(audio.id, 1);
}

}  // namespace rt
