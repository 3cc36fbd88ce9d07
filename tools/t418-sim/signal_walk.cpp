#include "t418-sim/signal_walk.h"

#include <memory>

namespace t418::sim {

SignalWalk::SignalWalk(std::uint32_t seed, int unknownEvery)
    // xorshift never leaves 0: a seed of 0 starts elsewhere.
    : state_(seed * 2654435761u + 0x9e3779b9u), unknownEvery_(unknownEvery) {
  if (state_ == 0) state_ = 1;
  rssi_ = 8 + static_cast<int>(Random() % 16);  // somewhere in the middle: 8–23
}

std::uint32_t SignalWalk::Random() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

int SignalWalk::Next() {
  ++answers_;
  // The walk moves on every answer, shown or not.
  rssi_ += static_cast<int>(Random() % (2 * kMaxStep + 1)) - kMaxStep;
  // Reflected at the ends, so it does not stick to them.
  if (rssi_ < 0) rssi_ = -rssi_;
  if (rssi_ > 31) rssi_ = 62 - rssi_;
  if (unknownEvery_ > 0 && answers_ % unknownEvery_ == 0) return 99;
  return rssi_;
}

std::string SignalWalk::NextValue() { return std::to_string(Next()) + ",99"; }

std::function<std::string()> SignalAnswers(const SimOptions& options) {
  if (!options.csqWalk) return {};
  auto walk = std::make_shared<SignalWalk>(static_cast<std::uint32_t>(options.csqSeed), options.csqUnknownEvery);
  return [walk] { return walk->NextValue(); };
}

}  // namespace t418::sim
