// The command line of t418-sim.
#include "t418-sim/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace t418::sim {
namespace {

TEST(SimOptionsTest, TakesEveryOptionInBothSpellings) {
  std::string error;
  std::vector<std::string> warnings;
  // "--latency=25" is joined and "--baud 9600" is separate. "--silent" appears twice, once with
  // each spelling.
  const auto options = ParseOptions({"--name",       "ttyA",
                                     "--latency=25", "--baud",
                                     "9600",         "--start-in-data-mode",
                                     "--bootloader", "--silent",
                                     "ver",          "--silent=IMEI",
                                     "--error",      "WKMOD",
                                     "--unreadable", "apn",
                                     "--split",      "uart",
                                     "--nak-every",  "3",
                                     "--state",      "s.txt",
                                     "--config=c.state",
                                     "--log=l.txt",  "--firmware-out",
                                     "fw.bin",       "--hdver",
                                     "V1.2.3",       "--any-line",
                                     "--forgetful",  "--boot-answer-c",
                                     "--chunk",      "7",
                                     "--chunk-gap=40", "--unpaced-input",
                                     "--adapter-latency=16"},
                                    error, warnings);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->name, "ttyA");
  EXPECT_EQ(options->latencyMs, 25);
  EXPECT_EQ(options->baud, 9600);
  EXPECT_TRUE(options->startInDataMode);
  EXPECT_TRUE(options->bootLoader);
  // Command words are stored upper-cased ("ver" becomes "VER"). Repeated --silent options add to
  // one set rather than replace it.
  EXPECT_EQ(options->silent, (std::set<std::string, std::less<>>{"IMEI", "VER"}));
  EXPECT_EQ(options->error, (std::set<std::string, std::less<>>{"WKMOD"}));
  EXPECT_EQ(options->unreadable, (std::set<std::string, std::less<>>{"APN"}));
  EXPECT_EQ(options->split, (std::set<std::string, std::less<>>{"UART"}));
  EXPECT_EQ(options->nakEvery, 3);
  EXPECT_EQ(options->stateFile, "s.txt");
  EXPECT_EQ(options->configFile, "c.state");
  EXPECT_EQ(options->logFile, "l.txt");
  EXPECT_EQ(options->firmwareOut, "fw.bin");
  EXPECT_EQ(options->hardwareVersion, "V1.2.3");
  EXPECT_TRUE(options->anyLine);
  EXPECT_TRUE(options->forgetful);
  EXPECT_TRUE(options->bootAnswerC);
  EXPECT_EQ(options->chunk, 7);
  EXPECT_EQ(options->chunkGapMs, 40);
  EXPECT_TRUE(options->unpacedInput);
  EXPECT_EQ(options->adapterLatencyMs, 16);
  // Every command word given here is accepted silently, unlike the unknown word checked in the
  // next test.
  EXPECT_TRUE(warnings.empty());

  // An empty argument list yields the defaults. The same error and warnings variables are reused.
  const auto defaults = ParseOptions({}, error, warnings);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->name, "ttySIM0");
  EXPECT_EQ(defaults->hardwareVersion, "V2.0.0");
  EXPECT_EQ(defaults->baud, 0);
  EXPECT_FALSE(defaults->anyLine);
  EXPECT_FALSE(defaults->forgetful);
  EXPECT_FALSE(defaults->bootAnswerC);
  EXPECT_EQ(defaults->chunk, 0);
  EXPECT_FALSE(defaults->unpacedInput);
  EXPECT_EQ(defaults->adapterLatencyMs, 0);
}

// Each case expects the exact error text. The text names the option and quotes the rejected value,
// along with the allowed range: 0 to 60000 for latency, 0 to 4000000 for baud, 0 to 1000 for
// adapter latency.
TEST(SimOptionsTest, MistakesAreNamedAndUnknownWordsWarned) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--latency"}, "--latency needs a value"},
      {{"--latency", "-5"}, "--latency needs a whole number from 0 to 60000, not \"-5\""},
      {{"--baud", "fast"}, "--baud needs a whole number from 0 to 4000000, not \"fast\""},
      {{"--name", "a/b"}, "--name needs a plain file name, not \"a/b\""},
      {{"--bootloader=yes"}, "--bootloader takes no value"},
      {{"--adapter-latency", "2000"}, "--adapter-latency needs a whole number from 0 to 1000, not \"2000\""},
      {{"--unpaced-input=1"}, "--unpaced-input takes no value"},
      {{"--silent", ""}, "--silent needs a command word"},
      {{"--fast"}, "unknown option \"--fast\""},
  };
  for (const auto& [args, message] : cases) {
    // Each case gets a fresh error and warnings, so a message left over from one case cannot
    // satisfy the next.
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_FALSE(ParseOptions(args, error, warnings)) << args.front();
    EXPECT_EQ(error, message);
  }
  std::string error;
  std::vector<std::string> warnings;
  // An unknown command word after --error does not fail parsing. It succeeds and adds exactly one
  // warning that names the word.
  EXPECT_TRUE(ParseOptions({"--error", "NOPE"}, error, warnings));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("NOPE"), std::string::npos);
}

}  // namespace
}  // namespace t418::sim
