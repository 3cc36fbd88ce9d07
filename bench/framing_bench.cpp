// A full read (version and 69 queries) of a whole session against t418-sim on
// a line paced in both directions (115200 baud, no reply latency), with fast
// replies off and on, no pause before the lines either time, next to the time
// the bytes exchanged take on the wire (10 bits a byte, both directions); once
// without an adapter's latency timer and once with it held 16 ms (the
// simulator's --adapter-latency), where the floor is the wire time plus the
// hold of each command line and each reply. Run:
//   build/bench/bench_framing [runs] [adapter latency ms...]
// (default 3 runs, the best counts; latencies 0 and 16). The simulator is
// found beside it in build/tools/t418-sim.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "loop/poll_loop.h"
#include "session/session.h"
#include "sim_process.h"
#include "temp_folder.h"

using namespace t418;

namespace {

constexpr int kBaud = 115200;

class RunEnd : public SessionListener {
 public:
  bool ended = false;
  bool completed = false;
  void PortStateChanged(bool) override {}
  void ShowProgress(int, int) override {}
  void HideProgress() override {}
  void ShowMessage(const std::string&) override {}
  void RunEnded(bool ok) override {
    ended = true;
    completed = ok;
  }
};

struct ReadAll {
  double seconds = -1;
  std::uint64_t bytes = 0;     // sent and received during the read
  std::uint64_t received = 0;  // of which received
  std::vector<std::size_t> chunks;  // the size of each piece received
};

// The time a message of n bytes takes from its first byte on the line to the
// far end's hands, through an adapter holding holdMs: the full 62-byte
// buffers go as the line fills them, the last short one waits for the timer
// from its first byte on.
double MessageSeconds(std::size_t n, int holdMs) {
  const double byte = 10.0 / kBaud;
  const std::size_t tail = n % 62;
  if (holdMs == 0 || tail == 0) return static_cast<double>(n) * byte;
  return static_cast<double>(n - tail + 1) * byte + holdMs / 1000.0;
}

constexpr int kLines = 70;  // the version and 69 queries: 70 command lines, 70 replies

ReadAll OneReadAll(bool fast, int adapterMs) {
  testing::SimProcess sim({"--name", testing::SimProcess::UniqueName("framing"), "--baud", std::to_string(kBaud),
                           "--latency", "0", "--adapter-latency", std::to_string(adapterMs)});
  testing::TempFolder folder;
  PollLoop loop;
  RunEnd listener;
  SessionOptions options;
  options.programFolder = folder.path();
  options.useProfile = false;
  Session session(loop, options);
  session.SetListener(&listener);
  session.Create();
  session.ApplyTexts();
  session.FinishCreate();
  session.Engine().delayTime = 0;
  session.SetReplyFraming(fast);
  session.portSettings.port = sim.Port();
  session.portSettings.baud = std::to_string(kBaud);
  if (!session.OpenPort()) return {};
  // Let the line settle (the simulator sees the opening) before the clock starts.
  loop.RunUntil([] { return false; }, std::chrono::milliseconds(200));
  session.Log().ResetCounters();
  ReadAll result;
  session.OnChunk = [&](const std::string& chunk) { result.chunks.push_back(chunk.size()); };

  const auto start = std::chrono::steady_clock::now();
  session.Engine().ActionButtonClick(kTagAskAll);
  const bool done = loop.RunUntil([&] { return listener.ended; }, std::chrono::seconds(60));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (done && listener.completed && session.Orders().OrderCount() == kLines) {
    result.seconds = seconds;
    result.bytes = std::uint64_t{session.Log().SentCount()} + session.Log().ReceivedCount();
    result.received = session.Log().ReceivedCount();
  }
  session.OnChunk = nullptr;
  session.Close();
  session.SetListener(nullptr);
  if (result.seconds < 0) return {};
  return result;
}

ReadAll Best(bool fast, int runs, int adapterMs) {
  ReadAll best;
  for (int i = 0; i < runs; ++i) {
    const ReadAll r = OneReadAll(fast, adapterMs);
    if (r.seconds < 0) {
      std::fprintf(stderr, "read-all with fast replies %s did not complete\n", fast ? "on" : "off");
      std::exit(1);
    }
    std::printf("  fast replies %-3s run %d: %.3f s, %llu bytes\n", fast ? "on" : "off", i + 1, r.seconds,
                static_cast<unsigned long long>(r.bytes));
    if (best.seconds < 0 || r.seconds < best.seconds) best = r;
  }
  return best;
}

void ReportAt(int runs, int adapterMs) {
  std::printf("full read at %d baud, pause 0, adapter latency %d ms, best of %d:\n", kBaud, adapterMs, runs);
  const ReadAll off = Best(false, runs, adapterMs);
  const ReadAll on = Best(true, runs, adapterMs);
  const double wire = static_cast<double>(on.bytes) * 10 / kBaud;
  // Every command line is shorter than a USB packet; each reply is one piece with fast replies on.
  double floor = 0;
  for (const std::size_t n : on.chunks) floor += MessageSeconds(n, adapterMs);
  const std::uint64_t sent = on.bytes - on.received;
  floor += static_cast<double>(sent) * 10 / kBaud;
  if (adapterMs > 0) floor += kLines * (adapterMs / 1000.0 - static_cast<double>(sent / kLines - 1) * 10 / kBaud);
  std::printf("  bytes exchanged:   %llu, of which received %llu (off: %llu)\n",
              static_cast<unsigned long long>(on.bytes), static_cast<unsigned long long>(on.received),
              static_cast<unsigned long long>(off.bytes));
  std::printf("  two-way wire time: %7.3f s  (bytes x 10 / baud)\n", wire);
  if (adapterMs > 0)
    std::printf("  floor:             %7.3f s  (each line and reply through the line and the adapter's %d ms hold)\n",
                floor, adapterMs);
  std::printf("  fast replies off:  %7.3f s  = %5.2f x wire", off.seconds, off.seconds / wire);
  if (adapterMs > 0) std::printf(" = %5.2f x floor", off.seconds / floor);
  std::printf("\n  fast replies on:   %7.3f s  = %5.2f x wire", on.seconds, on.seconds / wire);
  if (adapterMs > 0) std::printf(" = %5.2f x floor", on.seconds / floor);
  std::printf("\n  off / on:          %7.2f\n", off.seconds / on.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
  std::vector<int> latencies;
  for (int i = 2; i < argc; ++i) latencies.push_back(std::max(0, std::atoi(argv[i])));
  if (latencies.empty()) latencies = {0, 16};
  for (const int adapterMs : latencies) ReportAt(runs, adapterMs);
  return 0;
}
