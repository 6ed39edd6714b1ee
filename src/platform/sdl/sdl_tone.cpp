// The speaker tone: a square wave written by SDL's audio callback, the device paused while
// silent.
#include "platform/sdl/sdl_tone.h"

#include <unistd.h>

#include <cmath>

namespace px {
namespace {

constexpr int kWantedRateHz = 48000;
constexpr int kBufferSamples = 512;       // about 11 ms: the tone starts promptly
constexpr int16_t kAmplitude = 4000;      // well below full scale: a beep, not a blast
constexpr uint64_t kDrainMarginMs = 150;  // lets the last buffers play before pausing

}  // namespace

bool TonePlayer::openDevice() {
  // Without sound cards only a sound server can play; ALSA would fill the console with its
  // complaints about the missing card. A driver the user names in SDL_AUDIODRIVER wins.
  if (access("/dev/snd", F_OK) != 0) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire", SDL_HINT_DEFAULT);
  }
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kWantedRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &TonePlayer::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return false;
  sampleRate_ = have.freq;
  return true;
}

void TonePlayer::start(double hz, double seconds) {
  if (unavailable_ || !(hz > 0) || !(seconds > 0)) return;
  if (device_ == 0 && !openDevice()) {
    close();
    unavailable_ = true;
    return;
  }
  SDL_LockAudioDevice(device_);
  step_ = hz / sampleRate_;
  phase_ = 0;
  samplesLeft_ = static_cast<int64_t>(std::llround(seconds * sampleRate_));
  SDL_UnlockAudioDevice(device_);
  SDL_PauseAudioDevice(device_, 0);
  playing_ = true;
  pauseAtMs_ = SDL_GetTicks64() + static_cast<uint64_t>(seconds * 1000) + kDrainMarginMs;
}

void TonePlayer::update() {
  if (playing_ && SDL_GetTicks64() >= pauseAtMs_) {
    SDL_PauseAudioDevice(device_, 1);
    playing_ = false;
  }
}

void TonePlayer::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  playing_ = false;
  // The audio subsystem stays up, as the video one does (its drivers' libraries would be
  // unloaded under the leak checker's eyes).
}

void TonePlayer::fill(void* self, Uint8* stream, int len) {
  auto* p = static_cast<TonePlayer*>(self);
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int n = len / static_cast<int>(sizeof(int16_t));
  for (int i = 0; i < n; ++i) {
    if (p->samplesLeft_ > 0) {
      out[i] = p->phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
      p->phase_ += p->step_;
      if (p->phase_ >= 1) p->phase_ -= 1;
      --p->samplesLeft_;
    } else {
      out[i] = 0;
    }
  }
}

}  // namespace px
