#include "t418-sim/wire_delay.h"

#include <algorithm>

namespace t418::sim {

WireDelay::WireDelay(int baud, int holdMs)
    : byteTime_(baud > 0 ? (10'000'000 + baud - 1) / baud : 0), hold_(Micros{holdMs} * 1000) {}

void WireDelay::Put(std::string_view bytes, Micros at) {
  for (const char c : bytes) {
    // Off the line once its stop bit has gone by.
    Micros due = byteTime_ > 0 ? std::max(at, lineFreeAt_) + byteTime_ : at;
    lineFreeAt_ = due;
    if (hold_ > 0) {
      // The buffer went out when its timer ran out before this byte: a new one starts.
      if (buffered_ > 0 && due >= bufferDue_) buffered_ = 0;
      if (buffered_ == 0) bufferDue_ = due + hold_;
      ++buffered_;
      if (buffered_ == kAdapterPayload) {
        // A full packet goes at once, with everything in the buffer.
        for (std::size_t i = 1; i < buffered_ && i <= bytes_.size(); ++i)
          bytes_[bytes_.size() - i].due = due;
        buffered_ = 0;
      } else {
        due = bufferDue_;
      }
    }
    bytes_.push_back({due, c});
  }
}

std::string WireDelay::Take(Micros now) {
  std::string out;
  while (!bytes_.empty() && bytes_.front().due <= now) {
    out.push_back(bytes_.front().byte);
    bytes_.pop_front();
  }
  return out;
}

std::optional<Micros> WireDelay::NextRelease() const {
  if (bytes_.empty()) return std::nullopt;
  // The last byte through within a batch's time of the first one: the batch
  // goes when it is whole, and the last byte on the way goes when it is due.
  const Micros batchEnd = bytes_.front().due + kBatchMicros;
  Micros release = bytes_.front().due;
  const std::size_t look = std::min<std::size_t>(bytes_.size(), kMaxLook);
  for (std::size_t i = 1; i < look && bytes_[i].due <= batchEnd; ++i) release = bytes_[i].due;
  return release;
}

}  // namespace t418::sim
