// The line's pace in both directions: the way bytes cross the line and a USB
// adapter (WireDelay), the writer's batches, and the simulator program holding
// what a program sends for the line's time and the adapter's latency.
#include "t418-sim/wire_delay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_process.h"
#include "t418-sim/line_writer.h"

namespace t418::sim {
namespace {

using testing::MonotonicMs;
using testing::OpenPort;
using testing::ReadUntil;
using testing::SimProcess;
using testing::WriteAll;

// When each byte put in at `at` comes out: the release times, byte by byte.
std::vector<Micros> ReleaseTimes(WireDelay& wire) {
  std::vector<Micros> times;
  while (const auto next = wire.NextRelease()) {
    const std::string out = wire.Take(*next);
    EXPECT_FALSE(out.empty()) << "NextRelease promised bytes at " << *next;
    if (out.empty()) break;
    times.insert(times.end(), out.size(), *next);
  }
  return times;
}

TEST(WireDelayTest, BytesComeOutWhenTheLineAndTheAdapterLetThem) {
  constexpr Micros kByte9600 = 1042;  // 10 bits at 9600 baud, rounded up
  constexpr Micros kByte115200 = 87;
  struct Put {
    std::size_t count;
    Micros at;
  };
  struct Case {
    const char* what;
    int baud, holdMs;
    std::vector<Put> puts;
    // (index of a byte, when it comes out)
    std::vector<std::pair<std::size_t, Micros>> expected;
  } cases[] = {
      {"neither: at once", 0, 0, {{5, 700}}, {{0, 700}, {4, 700}}},
      {"line: one after another, each once its stop bit is by",
       9600, 0, {{3, 0}}, {{0, kByte9600}, {1, 2 * kByte9600}, {2, 3 * kByte9600}}},
      {"line: bytes put in while the line is busy queue behind",
       9600, 0, {{2, 0}, {1, 1000}}, {{1, 2 * kByte9600}, {2, 3 * kByte9600}}},
      {"line: an idle line starts again at the put",
       9600, 0, {{1, 0}, {1, 50'000}}, {{0, kByte9600}, {1, 50'000 + kByte9600}}},
      {"adapter: a short chunk is held for the timer",
       0, 16, {{9, 1000}}, {{0, 17'000}, {8, 17'000}}},
      {"adapter: a full packet's payload goes at once, the rest waits",
       0, 16, {{70, 0}}, {{0, 0}, {61, 0}, {62, 16'000}, {69, 16'000}}},
      {"adapter: the timer starts with the first byte held, not the last",
       0, 16, {{1, 0}, {1, 10'000}}, {{0, 16'000}, {1, 16'000}}},
      {"adapter: a byte after the buffer went out starts a new one",
       0, 16, {{1, 0}, {1, 20'000}}, {{0, 16'000}, {1, 36'000}}},
      {"both: the adapter holds what comes off the line, from its first byte's arrival",
       9600, 16, {{3, 0}}, {{0, kByte9600 + 16'000}, {2, kByte9600 + 16'000}}},
      {"both: at 9600 baud the timer runs out before 62 bytes are in",
       9600, 16, {{17, 0}}, {{15, kByte9600 + 16'000}, {16, 17 * kByte9600 + 16'000}}},
      {"both: at 115200 baud the buffer fills first",
       115200, 16, {{63, 0}}, {{0, 62 * kByte115200}, {61, 62 * kByte115200}, {62, 63 * kByte115200 + 16'000}}},
  };
  for (const auto& c : cases) {
    WireDelay wire(c.baud, c.holdMs);
    EXPECT_EQ(wire.Immediate(), c.baud == 0 && c.holdMs == 0) << c.what;
    std::string sent;
    for (const auto& put : c.puts) {
      std::string bytes;
      for (std::size_t i = 0; i < put.count; ++i) bytes += static_cast<char>('A' + (sent.size() + i) % 26);
      wire.Put(bytes, put.at);
      sent += bytes;
    }
    const std::vector<Micros> times = ReleaseTimes(wire);
    ASSERT_EQ(times.size(), sent.size()) << c.what;
    for (const auto& [index, at] : c.expected) EXPECT_EQ(times[index], at) << c.what << ", byte " << index;
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_LE(times[i - 1], times[i]) << c.what;
  }
}

TEST(WireDelayTest, NothingComesOutEarlyAndTheOrderHolds) {
  WireDelay wire(115200, 16);
  const std::string bytes = "AT+VER?\r\nAT+WKMOD?\r\n";
  wire.Put(bytes, 0);
  EXPECT_EQ(wire.Take(15'999), "");
  EXPECT_EQ(wire.OnTheWay(), bytes.size());
  EXPECT_EQ(wire.Take(16'000 + 20 * wire.ByteTime()), bytes);
  EXPECT_FALSE(wire.NextRelease().has_value());
}

TEST(WireDelayTest, PacedBytesComeOutInBatchesAndTheLastOneWhenItIsDue) {
  // 133 bytes (an XModem packet) at 115200 baud: 87 us a byte.
  WireDelay wire(115200, 0);
  wire.Put(std::string(133, 'p'), 0);
  std::vector<std::pair<Micros, std::size_t>> batches;
  std::size_t taken = 0;
  while (const auto next = wire.NextRelease()) {
    const std::string out = wire.Take(*next);
    ASSERT_FALSE(out.empty());
    // None before its stop bit: the batch ends with the byte due at the wake.
    EXPECT_GE(*next, Micros(taken + out.size()) * 87);
    taken += out.size();
    batches.emplace_back(*next, out.size());
  }
  EXPECT_EQ(taken, 133u);
  // About a millisecond of bytes at a time, not one wake a byte.
  EXPECT_LE(batches.size(), 14u);
  EXPECT_GE(batches.size(), 10u);
  // The end of the packet reaches the terminal exactly when the line has carried it.
  EXPECT_EQ(batches.back().first, 133 * 87);
}

TEST(LineWriterTest, PacedOutputGoesOutInBatchesOfAboutAMillisecond) {
  Micros now = 0;
  std::vector<std::pair<Micros, std::string>> writes;
  LineWriter writer(
      [&](const char* b, std::size_t n) {
        writes.emplace_back(now, std::string(b, n));
        return static_cast<long>(n);
      },
      115200);
  const std::string reply(200, 'r');
  writer.Push({0, reply, true}, now);
  writer.Pump(now);
  while (!writer.Idle()) {
    const auto wake = writer.NextWake(now);
    ASSERT_TRUE(wake.has_value());
    ASSERT_GT(*wake, now);
    now = *wake;
    writer.Pump(now);
  }
  std::string all;
  for (const auto& w : writes) all += w.second;
  EXPECT_EQ(all, reply);
  // 200 bytes of 87 us: about 17 ms, in batches of about 11 bytes, not 200 writes.
  EXPECT_LE(writes.size(), 25u);
  EXPECT_GE(writes.size(), 15u);
  // The last byte goes when it begins on the line, not a batch early.
  EXPECT_EQ(writes.back().first, 199 * 87);
}

// The time from writing bytes to the first byte of the answer, and the answer.
struct Answer {
  long long firstMs = -1;
  long long wholeMs = -1;
  std::string text;
};

Answer Ask(int fd, const std::string& bytes, const std::string& end, int timeoutMs) {
  Answer answer;
  const long long start = MonotonicMs();
  WriteAll(fd, bytes);
  const long long stop = start + timeoutMs;
  while (MonotonicMs() < stop && answer.text.find(end) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    if (answer.text.empty()) answer.firstMs = MonotonicMs() - start;
    answer.text.append(buffer, static_cast<std::size_t>(n));
  }
  if (answer.text.find(end) != std::string::npos) answer.wholeMs = MonotonicMs() - start;
  return answer;
}

// A line of n bytes (n - 1 letters and CR) that the terminal answers "+ERR:1", echo first.
std::string JunkLine(std::size_t n) { return std::string(n - 1, 'x') + "\r"; }
const std::string kErrorEnd = "+ERR:1\r\n\r\n";

TEST(SimPacingTest, WhatTheProgramSendsReachesTheTerminalAtTheLineRate) {
  // 120 bytes at 2400 baud: 500 ms on the line before the terminal has the line end.
  const std::string line = JunkLine(120);
  constexpr long long kWireMs = 120 * 10 * 1000 / 2400;
  struct Case {
    std::vector<std::string> options;
    bool paced;
  } cases[] = {{{"--baud", "2400", "--any-line"}, true},
               {{"--baud", "2400", "--any-line", "--unpaced-input"}, false}};
  for (const auto& c : cases) {
    SimProcess sim(c.options);
    const int fd = OpenPort(sim.SlavePath());
    ASSERT_GE(fd, 0);
    const Answer answer = Ask(fd, line, kErrorEnd, 10000);
    ::close(fd);
    ASSERT_NE(answer.wholeMs, -1) << "no answer; got \"" << answer.text << "\"";
    EXPECT_EQ(answer.text.substr(0, line.size()), line) << "the echo first";
    if (c.paced) {
      EXPECT_GE(answer.firstMs, kWireMs) << "the echo began before the line had carried the command";
      EXPECT_LT(answer.firstMs, kWireMs + 3000);
    } else {
      // Only the echo's own first byte (4 ms) stands before it; a held command
      // could not start its echo before the line's 500 ms.
      EXPECT_LT(answer.firstMs, kWireMs) << "--unpaced-input held the command";
    }
    // The answer itself is paced in both cases: the echo and CR LF, "\r\n+ERR:1\r\n\r\n",
    // 133 bytes whose last one begins 132 byte times after the first (a few ms spare).
    // The bound counts from the earliest the echo may begin, not from when this
    // side saw its first byte: a late wake-up here must not shorten the answer.
    const long long echoMayBegin = c.paced ? kWireMs : 0;
    EXPECT_GE(answer.wholeMs, echoMayBegin + 130 * 10 * 1000 / 2400);
  }
}

TEST(SimPacingTest, AdapterLatencyHoldsShortChunksAndPassesFullPacketsEarly) {
  constexpr int kHoldMs = 400;
  SimProcess sim({"--adapter-latency", std::to_string(kHoldMs)});
  const int fd = OpenPort(sim.SlavePath());
  ASSERT_GE(fd, 0);

  // A short line is held on its way in, its short answer on its way out.
  const Answer shortOne = Ask(fd, JunkLine(5), kErrorEnd, 10000);
  ASSERT_NE(shortOne.wholeMs, -1) << shortOne.text;
  EXPECT_EQ(shortOne.firstMs, shortOne.wholeMs) << "a short answer is one USB packet";
  EXPECT_GE(shortOne.firstMs, 2 * kHoldMs);
  EXPECT_LT(shortOne.firstMs, 2 * kHoldMs + 3000);

  // 62 bytes fill the adapter's buffer: the line reaches the terminal at once,
  // and the first 62 bytes of its 75-byte answer leave at once too; only the
  // last 13 wait for the timer.
  const Answer full = Ask(fd, JunkLine(62), kErrorEnd, 10000);
  ASSERT_NE(full.wholeMs, -1) << full.text;
  EXPECT_LT(full.firstMs, kHoldMs) << "a full buffer was held for the timer";
  EXPECT_GE(full.wholeMs, kHoldMs);
  EXPECT_LT(full.wholeMs, kHoldMs + 3000);
  ::close(fd);
}

}  // namespace
}  // namespace t418::sim
