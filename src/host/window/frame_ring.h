// A lock-free ring of stereo 16-bit frames between one producer (the machine thread) and one
// consumer (the sound device's callback).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vurmat::host::window {

class FrameRing {
 public:
  explicit FrameRing(size_t capacity_frames) : samples_((capacity_frames + 1) * 2) {}

  size_t capacity() const { return samples_.size() / 2 - 1; }
  // Frames waiting; exact for the side that calls it, a lower (producer: upper) bound otherwise.
  size_t size() const {
    const size_t w = write_.load(std::memory_order_acquire);
    const size_t r = read_.load(std::memory_order_acquire);
    return (w + slots() - r) % slots();
  }

  // Producer: copies up to frames frames (left, right pairs); returns how many fitted.
  size_t Write(const int16_t* stereo, size_t frames) {
    const size_t w = write_.load(std::memory_order_relaxed);
    const size_t r = read_.load(std::memory_order_acquire);
    const size_t free_frames = (r + slots() - w - 1) % slots();
    const size_t n = std::min(frames, free_frames);
    const size_t first = std::min(n, slots() - w);
    std::memcpy(&samples_[w * 2], stereo, first * 2 * sizeof(int16_t));
    std::memcpy(&samples_[0], stereo + first * 2, (n - first) * 2 * sizeof(int16_t));
    write_.store((w + n) % slots(), std::memory_order_release);
    return n;
  }

  // Consumer: moves up to frames frames into stereo; returns how many there were.
  size_t Read(int16_t* stereo, size_t frames) {
    const size_t r = read_.load(std::memory_order_relaxed);
    const size_t w = write_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, (w + slots() - r) % slots());
    const size_t first = std::min(n, slots() - r);
    std::memcpy(stereo, &samples_[r * 2], first * 2 * sizeof(int16_t));
    std::memcpy(stereo + first * 2, &samples_[0], (n - first) * 2 * sizeof(int16_t));
    read_.store((r + n) % slots(), std::memory_order_release);
    return n;
  }

  // Consumer: drops up to frames of the oldest frames; returns how many there were.
  size_t Discard(size_t frames) {
    const size_t r = read_.load(std::memory_order_relaxed);
    const size_t w = write_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, (w + slots() - r) % slots());
    read_.store((r + n) % slots(), std::memory_order_release);
    return n;
  }

 private:
  size_t slots() const { return samples_.size() / 2; }

  std::vector<int16_t> samples_;
  std::atomic<size_t> write_{0};
  std::atomic<size_t> read_{0};
};

}  // namespace vurmat::host::window
