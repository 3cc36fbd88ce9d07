// The simulator's moving signal strength (--csq-walk): deterministic per
// seed, within 0–31 in small steps, 99 where asked, and what AT+CSQ answers.
#include "t418-sim/signal_walk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "t418-sim/terminal_model.h"

namespace t418::sim {
namespace {

// Each call builds a new SignalWalk, so equal arguments start from the same state and give the
// same values. The tests pass 0 as unknownEvery when they want a walk with no 99 answers.
std::vector<int> Walk(std::uint32_t seed, int unknownEvery, int count) {
  SignalWalk walk(seed, unknownEvery);
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(walk.Next());
  return values;
}

TEST(SignalWalkTest, TheSameSeedWalksTheSameWayAndAnotherSeedNot) {
  EXPECT_EQ(Walk(7, 0, 200), Walk(7, 0, 200));
  // Seeds 7 and 8 must differ in at least one of their first 200 values. Equal sequences here
  // would mean the seed has no effect.
  EXPECT_NE(Walk(7, 0, 200), Walk(8, 0, 200));
  // Seed 0 is a seed like any other (the generator never sticks at zero).
  const auto zero = Walk(0, 0, 200);
  // More than five distinct values in 200 steps. A walk that stayed stuck at one value would fail
  // this.
  EXPECT_GT(std::set<int>(zero.begin(), zero.end()).size(), 5u);
}

TEST(SignalWalkTest, StaysWithinTheRangeInSmallStepsAndReachesBothEnds) {
  for (std::uint32_t seed : {1u, 2u, 99u, 123456u}) {
    SCOPED_TRACE(seed);
    const auto values = Walk(seed, 0, 5000);
    for (std::size_t i = 0; i < values.size(); ++i) {
      ASSERT_GE(values[i], 0);
      ASSERT_LE(values[i], 31);
      if (i > 0) {
        // The step between consecutive answers is bounded by kMaxStep. This is checked on every
        // pair of 5000 values for each seed.
        ASSERT_LE(std::abs(values[i] - values[i - 1]), SignalWalk::kMaxStep);
      }
    }
    // It moves over the whole range, not around one value.
    const std::set<int> seen(values.begin(), values.end());
    // Either of the two values nearest an end counts, so the walk only has to come within one of
    // each bound.
    EXPECT_TRUE(seen.count(0) || seen.count(1)) << "low end";
    EXPECT_TRUE(seen.count(31) || seen.count(30)) << "high end";
  }
}

TEST(SignalWalkTest, EveryNthAnswerIsUnknownAndTheWalkGoesOnUnderneath) {
  const auto plain = Walk(5, 0, 40);
  const auto withUnknown = Walk(5, 4, 40);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(i);
    // With unknownEvery 4, indices 3, 7, 11 and so on give 99, because (3+1)%4 is 0. Every other
    // index equals the plain walk's value at that index, so a 99 replaces a value without pausing
    // the walk.
    EXPECT_EQ(withUnknown[i], (i + 1) % 4 == 0 ? 99 : plain[i]);
  }
}

TEST(SignalWalkTest, OptionsTurnItOnAndTheTerminalAnswersWithIt) {
  std::string error;
  std::vector<std::string> warnings;
  // The seed is given as a separate argument and the unknown count with "=", so both spellings are
  // covered.
  const auto options = ParseOptions({"--csq-walk", "--csq-seed", "42", "--csq-unknown=3"}, error, warnings);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->csqWalk);
  EXPECT_EQ(options->csqSeed, 42);
  EXPECT_EQ(options->csqUnknownEvery, 3);
  const std::vector<std::vector<std::string>> bads = {{"--csq-walk=1"}, {"--csq-seed", "x"}, {"--csq-unknown", "-1"}};
  for (const auto& bad : bads) {
    EXPECT_FALSE(ParseOptions(bad, error, warnings)) << bad[0];
    // The option name is cut at "=" before searching the error message. Without an "=", find
    // returns npos and substr keeps the whole word.
    EXPECT_NE(error.find(bad[0].substr(0, bad[0].find('='))), std::string::npos) << error;
  }
  const auto plainOptions = ParseOptions({}, error, warnings);
  ASSERT_TRUE(plainOptions);
  EXPECT_FALSE(SignalAnswers(*plainOptions)) << "without --csq-walk the fixed answer stays";

  SimConfig config;
  // Echo is off, so the reply holds only the CSQ answer and OK.
  config.Set("E", "OFF");
  TerminalBehaviour behaviour;
  behaviour.signalValue = SignalAnswers(*options);
  TerminalModel terminal(config, behaviour);
  // A walk with the same seed and count gives the expected sequence. Six queries at every third
  // unknown include two 99 turns.
  SignalWalk expected(42, 3);
  for (int i = 0; i < 6; ++i) {
    std::string reply;
    for (const auto& e : terminal.Receive("AT+CSQ\r\n")) reply += e.bytes;
    EXPECT_EQ(reply, "\r\n+CSQ:" + expected.NextValue() + "\r\n\r\nOK\r\n\r\n") << i;
  }
}

}  // namespace
}  // namespace t418::sim
