// t418ctl watch against the simulator with a moving signal (--csq-walk): one
// sample per line or CSV row, the dBm and quality of each, 99 as no value,
// the end after --count or on Ctrl+C, and the end after two unanswered
// queries (a terminal that does not answer, or is in data mode).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "ctl/ctl_program.h"
#include "sim_process.h"
#include "temp_folder.h"

namespace t418 {
namespace {

using testing::ChildProcess;
using testing::ChildResult;
using testing::Ctl;
using testing::Lines;
using testing::SimProcess;
using namespace std::chrono_literals;

std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t comma; (comma = row.find(',', from)) != std::string::npos; from = comma + 1)
    fields.push_back(row.substr(from, comma - from));
  fields.push_back(row.substr(from));
  return fields;
}

std::string QualityOfRssi(int rssi) {
  if (rssi == 99) return "unknown";
  return rssi < 10 ? "marginal" : rssi < 15 ? "ok" : rssi < 20 ? "good" : "excellent";
}

// The RSSI column of a CSV watch of a fresh simulator walking with the seed.
std::vector<int> WatchedRssi(const std::string& seed, std::string* out = nullptr) {
  SimProcess sim({"--name", SimProcess::UniqueName("ctlwatch"), "--csq-walk", "--csq-seed", seed,
                  "--csq-unknown", "3"});
  const ChildResult result = Ctl({"watch", sim.Port(), "--csv", "--count", "6", "--interval", "1"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  if (out) *out = result.out;
  std::vector<int> rssi;
  const auto lines = Lines(result.out);
  for (std::size_t i = 1; i < lines.size(); ++i) rssi.push_back(std::atoi(Fields(lines[i])[1].c_str()));
  return rssi;
}

TEST(T418ctlWatch, CsvRowsFollowTheTerminalsWalkWithDbmAndQuality) {
  std::string out;
  const std::vector<int> first = WatchedRssi("11", &out);
  const auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 7u) << out;
  EXPECT_EQ(lines[0], "time,rssi,dbm,quality");
  const std::regex time(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  int previous = -1;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto fields = Fields(lines[i]);
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_TRUE(std::regex_match(fields[0], time));
    const int rssi = std::atoi(fields[1].c_str());
    // Every third answer of this simulator is 99: no dBm, "unknown".
    if (i % 3 == 0) {
      EXPECT_EQ(fields[1], "99");
      EXPECT_EQ(fields[2], "");
    } else {
      ASSERT_GE(rssi, 0);
      ASSERT_LE(rssi, 31);
      EXPECT_EQ(fields[2], std::to_string(-113 + 2 * rssi));
      // At most 3 a step, and a 99 between two rows hides one step.
      if (previous >= 0) {
        EXPECT_LE(std::abs(rssi - previous), 3 * 2) << "a walk moves in small steps";
      }
      previous = rssi;
    }
    EXPECT_EQ(fields[3], QualityOfRssi(rssi));
  }
  // The same seed, the same samples; another seed, others.
  EXPECT_EQ(WatchedRssi("11"), first);
  EXPECT_NE(WatchedRssi("12"), first);
}

TEST(T418ctlWatch, ScreenLinesShowTheValuesAndABarAsLongAsTheSignal) {
  SimProcess sim({"--name", SimProcess::UniqueName("ctlwatchbar"), "--csq-walk", "--csq-unknown", "2"});
  const ChildResult result = Ctl({"watch", sim.Port(), "--count", "4", "--interval", "1"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 4u) << result.out;
  const std::regex known(R"((\d\d:\d\d:\d\d)  RSSI (\d+) +(-\d+) dBm +([a-z]+) +(#+))");
  const std::regex unknown(R"(\d\d:\d\d:\d\d  RSSI 99 +- +unknown)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    std::smatch m;
    if (i % 2 == 1) {
      EXPECT_TRUE(std::regex_match(lines[i], unknown));
      continue;
    }
    ASSERT_TRUE(std::regex_match(lines[i], m, known));
    const int rssi = std::stoi(m[2]);
    EXPECT_EQ(std::stoi(m[3]), -113 + 2 * rssi);
    EXPECT_EQ(m[4], QualityOfRssi(rssi));
    EXPECT_EQ(m[5].length(), static_cast<std::size_t>(rssi + 1));
  }
}

TEST(T418ctlWatch, RefusesAnIntervalOutsideOneToSixtySeconds) {
  SimProcess sim({"--name", SimProcess::UniqueName("ctlwatchuse")});
  for (const char* interval : {"0", "61", "x"}) {
    const ChildResult result = Ctl({"watch", sim.Port(), "--interval", interval, "--count", "1"});
    EXPECT_EQ(result.exitCode, 2) << interval << result.err;
  }
  const ChildResult missing = Ctl({"watch", testing::NoSuchPort("/dev/no-such-port-t418"), "--count", "1"});
  EXPECT_EQ(missing.exitCode, 5) << missing.err;
}

#ifndef _WIN32  // Ctrl+C as a signal to the child: this system only
TEST(T418ctlWatch, CtrlCEndsTheWatchWithTheRangeSeenAndFreesThePort) {
  SimProcess sim({"--name", SimProcess::UniqueName("ctlwatchint"), "--csq-walk"});
  ChildProcess watch({T418_CTL_PATH, "watch", sim.Port(), "--interval", "1"});
  // A sample on the screen, then Ctrl+C.
  ASSERT_TRUE(watch.WaitForOutput(" dBm", 10s));
  watch.Signal(SIGINT);
  const ChildResult result = watch.Wait();
  EXPECT_EQ(result.exitCode, 130);
  EXPECT_TRUE(std::regex_search(result.err, std::regex(R"(interrupted after \d+ samples \(RSSI \d+ to \d+\))")))
      << result.err;
  EXPECT_EQ(Ctl({"send", sim.Port(), "AT+CSQ"}).exitCode, 0) << "the port was let go";
}

TEST(T418ctlWatch, ATerminalThatDoesNotAnswerStopsTheWatchAfterTwoQueries) {
  // A terminal that never answers AT+CSQ, and one in data mode, where every
  // query would go on to the far end: two queries, then exit 4 with the reason.
  const struct {
    const char* what;
    std::vector<std::string> simOptions;
    int queriesLogged;  // the simulator logs command lines, not data-mode bytes
  } cases[] = {
      {"silent", {"--silent", "CSQ"}, 2},
      {"data mode", {"--start-in-data-mode"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder;
    const std::string simLog = (folder.path() / "sim.log").string();
    const std::string ctlLog = (folder.path() / "ctl.log").string();
    std::vector<std::string> simOptions{"--name", SimProcess::UniqueName("ctlwatchsilent"), "--log", simLog};
    simOptions.insert(simOptions.end(), c.simOptions.begin(), c.simOptions.end());
    SimProcess sim(simOptions);
    const ChildResult result =
        testing::CtlWithin({"watch", sim.Port(), "--interval", "1", "--log", ctlLog}, std::chrono::seconds(40));
    EXPECT_EQ(result.exitCode, 4) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(sim.Port() +
                              ": The terminal does not answer AT+CSQ (data mode?); the signal watch has stopped"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("then watch again"), std::string::npos) << result.err;
    // Two queries went out, no third.
    int queries = 0;
    for (const auto& line : testing::ReadLines(simLog)) queries += line == "AT+CSQ";
    EXPECT_EQ(queries, c.queriesLogged);
    int sent = 0;
    bool haltLogged = false;
    for (const auto& line : testing::ReadLines(ctlLog)) {
      sent += line.find("AT+CSQ") != std::string::npos && line.find("does not answer") == std::string::npos;
      haltLogged = haltLogged || line.find("the signal watch has stopped") != std::string::npos;
    }
    EXPECT_EQ(sent, 2) << "the traffic log shows each query once";
    EXPECT_TRUE(haltLogged) << "the traffic log says why the watch stopped";
  }
}
#endif

}  // namespace
}  // namespace t418
