// The PC speaker as a square wave through SDL audio. The audio device opens on the first
// tone; where there is none (a build machine, a virtual display) every tone is silent and
// nothing waits for it.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace px {

class TonePlayer {
 public:
  TonePlayer() = default;
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;
  ~TonePlayer() { close(); }

  // Starts a tone of hz for seconds (replacing one that still sounds); returns at once.
  void start(double hz, double seconds);
  // Pauses the device once the last tone has played out, so that silence costs nothing.
  void update();
  void close();

  bool unavailable() const { return unavailable_; }

 private:
  bool openDevice();
  static void fill(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  bool unavailable_ = false;  // opening failed once: stay silent
  int sampleRate_ = 0;
  bool playing_ = false;
  uint64_t pauseAtMs_ = 0;

  // Shared with the audio thread (under the device lock).
  double phase_ = 0;  // position within one period, 0..1
  double step_ = 0;   // periods per sample
  int64_t samplesLeft_ = 0;
};

}  // namespace px
