#pragma once
// A signal strength that moves: with --csq-walk each AT+CSQ is answered with
// the next step of a seeded random walk of the RSSI within 0–31, so a curve
// of it looks like an antenna being turned. The same seed gives the same
// answers on every machine (the generator and the steps are this file's own,
// not the standard library's distributions). With --csq-unknown N every Nth
// answer is 99 (not known), and the walk goes on from where it was.
#include <cstdint>
#include <functional>
#include <string>

#include "t418-sim/sim_options.h"

namespace t418::sim {

class SignalWalk {
 public:
  static constexpr int kMaxStep = 3;

  explicit SignalWalk(std::uint32_t seed, int unknownEvery = 0);
  // The next RSSI: 0–31, or 99.
  int Next();
  // The next CSQ value as the terminal reports it ("RSSI,99").
  std::string NextValue();

 private:
  std::uint32_t Random();

  std::uint32_t state_;
  int unknownEvery_;
  int answers_ = 0;
  int rssi_;
};

// What answers AT+CSQ under these options; empty without --csq-walk (the
// terminal's fixed answer).
std::function<std::string()> SignalAnswers(const SimOptions& options);

}  // namespace t418::sim
