// The transaction ledger's cost on a full read, with the ledger on and with it
// off, the two taken in turns in the same run:
// - a session (as t418ctl's) reads all 70 queries from t418-sim over its
//   pseudo-terminal with fast replies and no pause: the full read as a user
//   runs it (the median read of each);
// - the engine alone reads from a fake terminal that answers at once (no line,
//   no pause): the ledger's worst case, everything a real read waits for left
//   out (the fastest sample of each; a sample is one engine and ledger doing
//   the reads one after another, as a session keeps its ledger across reads).
// Run:
//   build/bench/bench_ledger [reads on the simulator] [engine samples] [reads per sample]
// (the simulator is found beside it in build/tools/t418-sim).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "loop/poll_loop.h"
#include "session/headless_session.h"
#include "session/transaction_ledger.h"
#include "session_fakes.h"
#ifdef T418_SIM_PATH
#include "sim_process.h"
#include "temp_folder.h"
#endif

using namespace t418;

namespace {

// A log view that keeps nothing, as a window that is not looked at.
class QuietView : public LogView {
 public:
  void AppendEntry(LogPane, const std::string&, LogColour) override {}
  void ClearPane(LogPane) override {}
  void CountersChanged(std::uint32_t, std::uint32_t) override {}
};

std::string ReplyTo(const std::string& line) {
  const std::string name = line.substr(3, line.size() - 6);
  return "\r\n+" + name + ":" + (name == "VER" ? "V1.0.5" : "value-of-" + name) + "\r\n\r\nOK\r\n\r\n";
}

// One session's engine and ledger, as a window or t418ctl keeps them across reads.
struct Bench {
  testing::EngineRig rig;
  QuietView quiet;
  testing::FakeLedgerClock clock{rig.clock};
  TransactionLedger ledger{clock, &rig.logClock};

  explicit Bench(bool ledgerOn) {
    rig.log.SetView(&quiet);
    ledger.SetEnabled(ledgerOn);
    rig.engine.SetLedger(&ledger);
    rig.engine.delayTime = 0;
  }

  void OneRead() {
    rig.engine.ActionButtonClick(kTagAskAll);
    for (int turn = 0; turn < 200; ++turn) {
      rig.Advance(1);
      auto written = rig.TakeWritten();
      if (written.empty()) break;
      for (const auto& line : written) rig.engine.HandleReceived(ReplyTo(line));
    }
  }
};

double SampleSeconds(bool ledgerOn, int reads) {
  Bench bench(ledgerOn);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < reads; ++i) bench.OneRead();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t recorded = bench.ledger.Transactions().size();
  if (recorded != (ledgerOn ? 70u * static_cast<std::size_t>(reads) : 0u)) {
    std::fprintf(stderr, "the ledger recorded %zu transactions in %d reads\n", recorded, reads);
    std::exit(1);
  }
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

#ifdef T418_SIM_PATH
// One full read of a session on the simulator's port; seconds, or -1 when it did not complete.
double SimRead(const std::string& port, bool ledgerOn) {
  PollLoop loop;
  LineOptions options;
  options.delayMs = 0;
  options.fastReplies = true;
  // A program folder of its own: the session writes its language file there.
  const testing::TempFolder folder;
  HeadlessSession session(loop, folder.path().string(), options);
  Session& core = session.Core();
  core.Ledger().SetEnabled(ledgerOn);
  if (!session.OpenPort(port)) return -1;
  const auto start = std::chrono::steady_clock::now();
  if (!core.ReadAll()) return -1;
  const bool done = loop.RunUntil([&] { return !core.RunInProgress(); }, std::chrono::seconds(60));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t recorded = core.Ledger().Transactions().size();
  return done && recorded == (ledgerOn ? 70u : 0u) ? seconds : -1;
}

// Reads on the simulator, on and off in turns; false when one did not complete.
// `fastest`: the fastest read with the ledger off.
bool SimReads(int reads, double& fastest) {
  testing::SimProcess sim({"--name", testing::SimProcess::UniqueName("bench_ledger")});
  std::vector<double> on, off;
  for (int i = 0; i < reads; ++i) {
    for (const bool ledgerOn : {i % 2 == 0, i % 2 != 0}) {
      const double t = SimRead(sim.Port(), ledgerOn);
      if (t < 0) {
        std::fprintf(stderr, "read %d (ledger %s) did not complete\n", i + 1, ledgerOn ? "on" : "off");
        return false;
      }
      (ledgerOn ? on : off).push_back(t);
    }
  }
  const double offBest = *std::min_element(off.begin(), off.end());
  const double onBest = *std::min_element(on.begin(), on.end());
  fastest = offBest;
  std::printf("full read on t418-sim (fast replies, no pause), %d reads each\n", reads);
  std::printf("ledger off: median %.2f ms, fastest %.2f ms\n", Median(off) * 1e3, offBest * 1e3);
  std::printf("ledger on:  median %.2f ms, fastest %.2f ms\n", Median(on) * 1e3, onBest * 1e3);
  std::printf("ratio on/off: median %.4f, fastest %.4f\n\n", Median(on) / Median(off), onBest / offBest);
  return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const int simReads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
  const int samples = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  const int reads = argc > 3 ? std::max(1, std::atoi(argv[3])) : 40;
#ifdef T418_SIM_PATH
  double simFastest = 0;
  if (!SimReads(simReads, simFastest)) return 1;
#else
  (void)simReads;
#endif
  // Warm the caches and the allocator.
  SampleSeconds(true, reads);
  SampleSeconds(false, reads);
  std::vector<double> on, off;
  for (int i = 0; i < samples; ++i) {
    // Turn by turn, each going first every other time.
    if (i % 2 == 0) {
      off.push_back(SampleSeconds(false, reads));
      on.push_back(SampleSeconds(true, reads));
    } else {
      on.push_back(SampleSeconds(true, reads));
      off.push_back(SampleSeconds(false, reads));
    }
  }
  const double offBest = *std::min_element(off.begin(), off.end());
  const double onBest = *std::min_element(on.begin(), on.end());
  const double perRead = 1e6 / reads;
  std::printf("engine alone, answered at once (the worst case), %d samples of %d reads\n", samples, reads);
  std::printf("ledger off: fastest %.1f us/read, median %.1f us/read\n", offBest * perRead, Median(off) * perRead);
  std::printf("ledger on:  fastest %.1f us/read, median %.1f us/read\n", onBest * perRead, Median(on) * perRead);
  const double perTransaction = (onBest - offBest) / reads / 70;
  std::printf("ratio on/off (fastest): %.4f; the ledger's own cost: %.0f ns a transaction\n", onBest / offBest,
              perTransaction * 1e9);
#ifdef T418_SIM_PATH
  // What that cost is to the fastest full read on the simulator.
  if (simFastest > 0)
    std::printf("a full read's 70 transactions at that cost: %.2f %% of the fastest full read on t418-sim\n",
                100.0 * perTransaction * 70 / simFastest);
#endif
  return 0;
}
