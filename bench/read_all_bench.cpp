// Times a full read-all of the session engine on a real serial component
// against t418-sim on a line paced in both directions at 115200 baud, at the
// default pause of 150 ms, next to its floor: 70 lines x the pause, plus the
// two-way wire time of the bytes exchanged (10 bits a byte), plus the quiet
// gap after each reply (fast replies are off here), plus, with a USB adapter's
// latency timer (the simulator's --adapter-latency), its hold of each command
// line and each reply (an upper estimate: 2 x the hold a line). Run:
//   build/bench/bench_read_all [runs] [delayTime] [adapter latency ms]
// (defaults 3, 150, 0; the simulator is found beside it in build/tools/t418-sim).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lang/lang_list.h"
#include "lang/text_catalogue.h"
#include "monitor/traffic_log.h"
#include "text/gbk.h"
#include "loop/poll_loop.h"
#include "serial/comm.h"
#include "serial/serial_port.h"
#include "session/session_engine.h"
#include "sim_process.h"

using namespace t418;

namespace {

class CountingView : public LogView {
 public:
  std::string done;
  int completions = 0;
  void AppendEntry(LogPane pane, const std::string& entry, LogColour) override {
    if (pane == LogPane::Text && entry == done) ++completions;
  }
  void ClearPane(LogPane) override {}
  void CountersChanged(std::uint32_t, std::uint32_t) override {}
};

constexpr int kBaud = 115200;
constexpr int kLines = 70;

struct Run {
  double seconds = -1;
  std::uint64_t bytes = 0;  // sent and received
};

Run OneReadAll(const std::string& port, int delayTime) {
  PollLoop loop;
  LoopTimer timer(loop, 1000);
  TComm comm(loop);
  SerialPort serial(comm, timer);
  OrderList orders;
  ValueList values;
  HardwareSign hardware;
  SystemLogClock clock;
  TrafficLog log(clock);
  CountingView view;
  view.done = Utf8ToGbk("执行完毕");
  log.SetView(&view);
  TLangList lang([] { return true; });
  RegisterDefaultTexts(lang);
  lang.UseChinese = true;
  SessionEngine engine(SessionParts{orders, values, hardware, log, lang, serial, timer, loop});
  engine.delayTime = delayTime;
  timer.SetOnFire([&] { engine.ReplyTimeout(); });
  serial.OnChunk = [&](const std::string& chunk) { engine.HandleReceived(chunk); };
  serial.OnBytesSent = [&](std::size_t count) { log.AddSentBytes(count); };
  if (!serial.OpenSerialPort({port, std::to_string(kBaud), 0, 1, 0})) return {};
  log.ResetCounters();

  const auto start = std::chrono::steady_clock::now();
  engine.ActionButtonClick(kTagAskAll);
  const bool done = loop.RunUntil([&] { return view.completions > 0; }, std::chrono::seconds(120));
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  serial.CloseSerialPort();
  if (!done || orders.OrderCount() != kLines) return {};
  return {seconds, std::uint64_t{log.SentCount()} + log.ReceivedCount()};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
  const int delayTime = argc > 2 ? std::atoi(argv[2]) : 150;
  const int adapterMs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;
  testing::SimProcess sim({"--name", testing::SimProcess::UniqueName("bench"), "--baud", std::to_string(kBaud),
                           "--adapter-latency", std::to_string(adapterMs)});
  std::vector<Run> results;
  for (int i = 0; i < runs; ++i) {
    const Run r = OneReadAll(sim.Port(), delayTime);
    if (r.seconds < 0) {
      std::fprintf(stderr, "read-all run %d did not complete\n", i + 1);
      return 1;
    }
    results.push_back(r);
    std::printf("run %d: %.3f s, %llu bytes\n", i + 1, r.seconds, static_cast<unsigned long long>(r.bytes));
  }
  Run best = results[0];
  double sum = 0;
  for (const Run& r : results) {
    if (r.seconds < best.seconds) best = r;
    sum += r.seconds;
  }
  const double pauses = kLines * delayTime / 1000.0;
  const double wire = static_cast<double>(best.bytes) * 10 / kBaud;
  const double held = 2.0 * kLines * adapterMs / 1000.0;
  // Without fast replies a reply is taken once the line has been quiet for 60 ms (at 115200 baud).
  const double quiet = kLines * 0.060;
  const double floor = pauses + wire + held + quiet;
  std::printf("read-all at delayTime %d ms, %d baud, adapter latency %d ms: best %.3f s, mean %.3f s\n", delayTime,
              kBaud, adapterMs, best.seconds, sum / results.size());
  std::printf("floor %.3f s = pauses %d x %d ms (%.3f s) + two-way wire %.3f s + quiet gaps %d x 60 ms (%.3f s)"
              " + adapter hold %.3f s (2 x %d ms a line); best = %.3f x floor, %.3f x the wire time\n",
              floor, kLines, delayTime, pauses, wire, kLines, quiet, held, adapterMs, best.seconds / floor,
              best.seconds / wire);
  return 0;
}
