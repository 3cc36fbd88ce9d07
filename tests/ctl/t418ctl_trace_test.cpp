// t418ctl's --trace (one JSON object per command line and its reply) and the
// command latency in the multi-port table and the station's summary, against
// the simulator.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "ctl/ctl_program.h"
#include "read_all_queries.h"
#include "sim_process.h"
#include "temp_folder.h"
#include "wait_until.h"
#ifndef _WIN32
#include "station_run.h"
#endif

namespace t418 {
namespace {

using testing::ChildProcess;
using testing::ChildResult;
using testing::CtlNoPause;
using testing::SimProcess;
using namespace std::chrono_literals;

// Parses each non-blank trace line as its own JSON object, with exceptions off so a bad line
// becomes a discarded value. A bad line fails the test but is still kept, so the count stays one
// object per line and index checks in the callers do not shift.
std::vector<nlohmann::json> TraceOf(const std::string& path) {
  std::vector<nlohmann::json> objects;
  for (const auto& line : testing::ReadLines(path)) {
    if (line.empty()) continue;
    nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(object.is_discarded()) << "not JSON: " << line;
    objects.push_back(object);
  }
  return objects;
}

// Each test gets its own temporary folder, and Path joins a file name onto it, so trace and log
// files from different tests never meet.
class CtlTraceTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return (folder_.path() / name).string(); }
  testing::TempFolder folder_;
};

TEST_F(CtlTraceTest, AReadTracesEveryQueryWithItsOutcomeAndTimes) {
  // The simulator refuses SOCKA, so the read ends with exit 3, yet every query, the refused one
  // included, must still appear in the trace.
  SimProcess sim({"--name", SimProcess::UniqueName("trace"), "--error", "SOCKA"});
  const std::string trace = Path("read.jsonl");
  const ChildResult result = CtlNoPause({"read", sim.Port(), "--trace", trace});
  EXPECT_EQ(result.exitCode, 3) << result.err;  // a refused query

  const auto objects = TraceOf(trace);
  const auto queries = testing::ReadAllQueryLines("");
  // The trace must match the helper's query list one for one and in the same order, which is why
  // the checks below index both lists with the same i.
  ASSERT_EQ(objects.size(), queries.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const nlohmann::json& t = objects[i];
    SCOPED_TRACE(t.dump());
    EXPECT_EQ(t["port"], sim.Port());
    // Transaction numbers count from 1, so the i-th object carries i + 1.
    EXPECT_EQ(t["number"], i + 1);
    EXPECT_EQ(t["command"], queries[i]);
    EXPECT_EQ(t["kind"], "run");
    const bool refused = queries[i] == "AT+SOCKA?";
    EXPECT_EQ(t["outcome"], refused ? "refused" : "report");
    // The expected report is the query without its three-character prefix and its final character.
    // For example, "AT+SOCKA?" has 9 characters, and substr(3, 5) gives "SOCKA". A refused query
    // has an empty report.
    EXPECT_EQ(t["report"], refused ? "" : queries[i].substr(3, queries[i].size() - 4));
    ASSERT_TRUE(t["latency_ms"].is_number_integer());
    ASSERT_TRUE(t["first_byte_ms"].is_number_integer());
    EXPECT_GE(t["latency_ms"].get<int>(), t["first_byte_ms"].get<int>());
    // Two bytes more than the command text are sent, for the line end. For example, "AT+SOCKA?"
    // counts as 11 bytes.
    EXPECT_EQ(t["bytes_sent"], queries[i].size() + 2);
    EXPECT_GT(t["bytes_received"].get<int>(), 4);
  }
}

// This test uses Ctl, not CtlNoPause. The lower-case line is typed as it is and must be traced as
// it is, not normalised.
TEST_F(CtlTraceTest, SendTracesTypedLinesAndASilentOneEndsWithoutReply) {
  SimProcess sim({"--name", SimProcess::UniqueName("tracesend"), "--silent", "SN"});
  const std::string trace = Path("send.jsonl");
  const ChildResult result = testing::Ctl({"send", sim.Port(), "AT+CSQ", "at+sn?", "--trace", trace});
  EXPECT_NE(result.exitCode, 0);
  const auto objects = TraceOf(trace);
  ASSERT_EQ(objects.size(), 2u) << result.err;
  EXPECT_EQ(objects[0]["command"], "AT+CSQ");
  EXPECT_EQ(objects[0]["kind"], "single");
  EXPECT_EQ(objects[0]["outcome"], "report");
  EXPECT_EQ(objects[1]["command"], "at+sn?");
  EXPECT_TRUE(objects[1]["outcome"] == "no-reply" || objects[1]["outcome"] == "lost") << objects[1].dump();
  // A silent reply allows two traces: either no byte arrived at all, or only the echo did. For
  // "at+sn?" the echo is 6 + 2 = 8 bytes.
  EXPECT_TRUE(objects[1]["first_byte_ms"].is_null() || objects[1]["bytes_received"] == std::string("at+sn?\r\n").size())
      << "only the echo may have come: " << objects[1].dump();
}

TEST_F(CtlTraceTest, ATraceThatCannotBeWrittenIsRefusedBeforeAnyPortIsOpened) {
  const std::string simLog = Path("sim.log");
  SimProcess sim({"--name", SimProcess::UniqueName("tracebad"), "--log", simLog});
  const std::string config = Path("line.ini");
  testing::WriteBytes(config, "[WKMOD]\r\nWKMOD=NET\r\n");
  const std::string firmware = Path("fw.bin");
  testing::WriteBytes(firmware, std::string(4096, 'x'));
  // The folder does not exist, so the trace file cannot be created for any of the commands below.
  const std::string trace = Path("no-such-folder/trace.jsonl");
  const std::vector<std::vector<std::string>> commands = {
      {"send", sim.Port(), "AT+CSQ"},      {"read", sim.Port()},
      {"write", sim.Port(), config},       {"diff", sim.Port(), config},
      {"upgrade", sim.Port(), firmware},   {"read", sim.Port() + "," + sim.Port()},
      {"station", config, "--match", "no-such-port-*"},
  };
  // Each command, from a single send up to the station, must fail with exit 13 and name the trace
  // path. A port-opening command that ran first would leave lines in the simulator's log.
  for (auto args : commands) {
    SCOPED_TRACE(args[0]);
    args.insert(args.end(), {"--trace", trace});
    const ChildResult result = CtlNoPause(args);
    EXPECT_EQ(result.exitCode, 13) << result.err;
    EXPECT_NE(result.err.find("cannot write the trace " + trace), std::string::npos) << result.err;
  }
  // An empty simulator log after all seven runs shows that the trace check comes before any port
  // is opened.
  EXPECT_TRUE(testing::ReadLines(simLog).empty()) << "the terminal heard something";
  EXPECT_FALSE(std::filesystem::exists(trace));
}

TEST_F(CtlTraceTest, TheMultiPortTableHasEachPortsLatencyAndSlowestCommand) {
  SimProcess quick({"--name", SimProcess::UniqueName("tracequick")});
  // A query that stays silent: the one-second reply timer, then the recovery.
  SimProcess silent({"--name", SimProcess::UniqueName("tracesilent"), "--silent", "SOCKA"});
  const std::string trace = Path("multi.jsonl");
  const ChildResult result = CtlNoPause({"read", quick.Port() + "," + silent.Port(), "--trace", trace});
  // Exit 16 is expected for a multi-port read in which one port's query got no reply.
  EXPECT_EQ(result.exitCode, 16) << result.err;

  const auto lines = testing::Lines(result.out);
  // The table is one header line plus one row per port.
  ASSERT_EQ(lines.size(), 3u) << result.out;
  for (const char* column : {"P50/P95", "SLOWEST", "REFUSED"})
    EXPECT_NE(lines[0].find(column), std::string::npos) << lines[0];
  EXPECT_LT(lines[0].find("SLOWEST"), lines[0].find("REFUSED"));
  std::string quickRow, silentRow;
  for (const auto& line : lines) {
    // rfind(x, 0) == 0 tests whether the line starts with x. The trailing space keeps one port
    // name from matching a longer name that shares its start.
    if (line.rfind(quick.Port() + " ", 0) == 0) quickRow = line;
    if (line.rfind(silent.Port() + " ", 0) == 0) silentRow = line;
  }
  ASSERT_FALSE(quickRow.empty() || silentRow.empty()) << result.out;
  EXPECT_NE(silentRow.find("AT+SOCKA? "), std::string::npos) << silentRow;
  EXPECT_EQ(quickRow.find("AT+SOCKA? "), std::string::npos) << quickRow;

  // The trace holds both ports' transactions, the silent query's at least a second long.
  int quickCount = 0;
  bool silentSeen = false;
  for (const auto& t : TraceOf(trace)) {
    if (t["port"] == quick.Port()) ++quickCount;
    if (t["port"] == silent.Port() && t["command"] == "AT+SOCKA?") {
      silentSeen = true;
      EXPECT_GE(t["latency_ms"].get<int>(), 1000) << t.dump();
      EXPECT_NE(t["outcome"], "report") << t.dump();
    }
  }
  // A full read of a port gives 70 transactions, so the quick port has all 70 in the trace.
  EXPECT_EQ(quickCount, 70);
  EXPECT_TRUE(silentSeen);

  // The JSON table carries the same figures.
  const ChildResult json = CtlNoPause({"read", quick.Port() + "," + silent.Port(), "--json"});
  // The parse has exceptions off. Invalid output becomes a discarded value without "ports", so the
  // assertion below catches it.
  const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_TRUE(document.contains("ports")) << json.out;
  for (const auto& port : document["ports"]) {
    SCOPED_TRACE(port.dump());
    const nlohmann::json& latency = port["latency"];
    ASSERT_TRUE(latency["p50_ms"].is_number_integer());
    // The latency figures must be ordered: p50 ≤ p95 ≤ the slowest command's latency.
    EXPECT_LE(latency["p50_ms"].get<int>(), latency["p95_ms"].get<int>());
    EXPECT_LE(latency["p95_ms"].get<int>(), latency["slowest"]["latency_ms"].get<int>());
    if (port["port"] == silent.Port()) {
      EXPECT_EQ(latency["slowest"]["command"], "AT+SOCKA?");
    }
  }
}

#ifndef _WIN32  // the flush while the run goes, and the station's ports folder: this system only
TEST_F(CtlTraceTest, EachTransactionIsInTheFileAsSoonAsItEnds) {
  SimProcess sim({"--name", SimProcess::UniqueName("traceflush")});
  const std::string trace = Path("flush.jsonl");
  // At a 300 ms delay per line, 70 lines take about 21 seconds, so there is time to look at the
  // file mid-run.
  ChildProcess read({T418_CTL_PATH, "read", sim.Port(), "--delay", "300", "--trace", trace});
  // A few lines in while the read (70 lines at 300 ms) is far from its end.
  ASSERT_TRUE(testing::WaitUntil([&] { return TraceOf(trace).size() >= 3; }, 20s));
  // Fewer than 60 objects while the trace is already readable shows that lines are written as each
  // transaction ends, not all at once at exit.
  EXPECT_LT(TraceOf(trace).size(), 60u);
  read.Signal(SIGINT);
  const ChildResult result = read.Wait();
  // 130 is the usual exit code for a SIGINT stop (128 + 2).
  EXPECT_EQ(result.exitCode, 130);
  // The query awaited when it was interrupted ends in the trace too, as lost.
  const auto objects = TraceOf(trace);
  ASSERT_FALSE(objects.empty());
  // Every object but the last must be a report. The last one is the query that was interrupted and
  // may be traced as lost.
  for (std::size_t i = 0; i + 1 < objects.size(); ++i) EXPECT_EQ(objects[i]["outcome"], "report") << i;
}

TEST_F(CtlTraceTest, TheStationSumsUpTheLatencyOfEveryTerminal) {
  testing::StationBench bench;
  const std::string report = bench.Path("report.jsonl");
  const std::string trace = bench.Path("station.jsonl");
  // The station starts before any terminal exists and watches the bench's ports folder, so the two
  // simulators created afterwards are picked up as they appear.
  ChildProcess station({T418_CTL_PATH, "station", bench.config, "--report", report, "--delay", "0", "--match",
                        bench.ports + "/*", "--trace", trace});
  SimProcess first({"--name", "first"});
  SimProcess second({"--name", "second"});
  // Two report records mean both terminals finished before Ctrl+C stops the station.
  ASSERT_TRUE(testing::WaitForReportRecords(report, 2, 60s));
  station.Signal(SIGINT);
  const ChildResult result = station.Wait();
  EXPECT_EQ(result.exitCode, 130) << result.err;
  const auto at = result.err.find("t418ctl: station: command latency p50 ");
  ASSERT_NE(at, std::string::npos) << result.err;
  // The summary is the rest of the matched line, up to the next newline.
  const std::string summary = result.err.substr(at, result.err.find('\n', at) - at);
  EXPECT_NE(summary.find(" ms, p95 "), std::string::npos) << summary;
  EXPECT_NE(summary.find(", slowest AT+"), std::string::npos) << summary;
  EXPECT_NE(summary.find(" on " + bench.ports + "/"), std::string::npos) << summary;
  int perPort[2] = {0, 0};
  for (const auto& t : TraceOf(trace)) {
    if (t["port"] == bench.ports + "/first") ++perPort[0];
    if (t["port"] == bench.ports + "/second") ++perPort[1];
  }
  // Each terminal gets an identity read, a write and a verify, which is over 70 transactions. Both
  // go through the same sequence, so their counts must be equal.
  EXPECT_GT(perPort[0], 70) << "identity read, write and verify";
  EXPECT_EQ(perPort[0], perPort[1]);
}
#endif

}  // namespace
}  // namespace t418
