#pragma once
// The live signal strength: asks the terminal for "AT+CSQ" every few seconds
// while the port is open and idle, and keeps the samples of the last minutes.
//
// The watch never sends by itself: each ask is the session's own QuerySignal
// action (the same engine, reply rules and log as the button). An ask is a
// single command, not a run, so it never refuses the user anything: a click
// or a typed send while its reply is awaited goes out, and the engine answers
// the single command first. The watch only asks when nothing else is going or
// awaited: a tick during a run, a firmware upgrade (or a firmware file held
// for the boot loader), the pause before a run's line or an unanswered reply
// is skipped, not queued. Every CSQ report is a sample, whoever asked.
//
// A terminal that does not answer is not asked on and on: in data mode every
// byte sent goes on to the far end over the network. When the reply wait of
// two asks in a row ended without a CSQ report, the watch halts by itself,
// logs one line, and asks again only when it is started again.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/engine_ports.h"

namespace t418 {

class Session;

// One reading: when (milliseconds since the epoch, wall clock) and the RSSI
// (0–31, or kRssiUnknown).
struct SignalSample {
  std::int64_t atMs = 0;
  int rssi = 0;
};

// The samples of the last minutes, bounded in time and in number.
class SignalHistory {
 public:
  static constexpr std::int64_t kDefaultSpanMs = 10 * 60 * 1000;
  static constexpr std::size_t kMaxSamples = 4096;

  explicit SignalHistory(std::int64_t spanMs = kDefaultSpanMs) : spanMs_(spanMs) {}
  // Adds a sample and drops those older than the span before it (and the
  // oldest beyond the cap).
  void Add(const SignalSample& sample);
  void Clear() { samples_.clear(); }
  const std::deque<SignalSample>& Samples() const { return samples_; }
  std::int64_t SpanMs() const { return spanMs_; }
  // The newest sample (99 included).
  std::optional<SignalSample> Current() const;
  // The lowest and highest known RSSI kept (99 is no value); nullopt when none.
  std::optional<int> Min() const;
  std::optional<int> Max() const;

 private:
  std::int64_t spanMs_;
  std::deque<SignalSample> samples_;
};

// What a tick of the watch did.
enum class SignalTick {
  None,        // no tick yet
  Asked,       // "AT+CSQ" went out
  PortClosed,  // the port is closed
  Busy,        // a run or a firmware upgrade uses the port
  Waiting,     // a reply is still awaited (the last ask's or the user's)
  Stopped,     // halted: the terminal did not answer (see SignalWatch::HaltReason)
};

// Why a watch halted by itself.
enum class SignalHalt {
  None,      // it did not since the last Start
  NoAnswer,  // two asks in a row had no CSQ report within the reply wait
};

// What the watch needs of a session; SessionSignalSource is the real one.
class SignalSource {
 public:
  virtual ~SignalSource() = default;
  virtual bool PortOpen() const = 0;
  // A run, a firmware transfer or a firmware file held for the boot loader.
  virtual bool PortBusy() const = 0;
  // A reply still awaited, or a line waiting for its pause.
  virtual bool ReplyAwaited() const = 0;
  // Starts the signal query.
  virtual void AskSignal() = 0;
  // A CSQ report whose value is not a signal strength: one log line.
  virtual void LogBadReport(const std::string& value) = 0;
  // The watch halted because the terminal does not answer: one log line.
  virtual void LogHalted() = 0;
  // Where the terminal's reports (name, value) go; empty: nowhere.
  virtual void SetReportSink(std::function<void(const std::string&, const std::string&)> sink) = 0;
};

// The session as the watch's source. It hears the session's reports by
// taking over Session::OnReport and passing each on to the handler that was
// there before; its destruction puts that handler back.
class SessionSignalSource : public SignalSource {
 public:
  explicit SessionSignalSource(Session& session);
  ~SessionSignalSource() override;
  SessionSignalSource(const SessionSignalSource&) = delete;
  SessionSignalSource& operator=(const SessionSignalSource&) = delete;

  bool PortOpen() const override;
  bool PortBusy() const override;
  bool ReplyAwaited() const override;
  void AskSignal() override;
  void LogBadReport(const std::string& value) override;
  void LogHalted() override;
  void SetReportSink(std::function<void(const std::string&, const std::string&)> sink) override;

 private:
  Session& session_;
  std::function<void(const std::string&, const std::string&)> previous_;
  std::function<void(const std::string&, const std::string&)> sink_;
};

class SignalWatch {
 public:
  static constexpr int kMinIntervalS = 1;
  static constexpr int kMaxIntervalS = 60;
  static constexpr int kDefaultIntervalS = 2;
  // Asks in a row without a CSQ report that halt the watch.
  static constexpr int kUnansweredToHalt = 2;
  // While an ask is out, how often the watch looks whether its wait is over.
  static constexpr int kSettleCheckMs = 250;
  using WallClockMs = std::function<std::int64_t()>;

  // The clock stamps the samples; the system's wall clock when empty.
  SignalWatch(SignalSource& source, Scheduler& scheduler, WallClockMs clock = {},
              std::int64_t spanMs = SignalHistory::kDefaultSpanMs);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // 1–60 s (a value outside is brought inside). A running watch asks next
  // one new interval from now.
  void SetIntervalSeconds(int seconds);
  int IntervalSeconds() const { return intervalS_; }
  // The first tick comes at once, then one every interval until Stop or a
  // halt. Start also ends a halt: the count of unanswered asks begins anew.
  void Start();
  void Stop();
  bool Started() const { return started_; }
  // Whether the watch halted by itself, and why; it asks nothing until the
  // next Start.
  bool Halted() const { return halt_ != SignalHalt::None; }
  SignalHalt HaltReason() const { return halt_; }

  const SignalHistory& History() const { return history_; }
  // The clock that stamps the samples.
  const WallClockMs& Clock() const { return clock_; }
  SignalTick LastTick() const { return lastTick_; }
  // Asks sent since the start, and CSQ reports that were not a value.
  int Asks() const { return asks_; }
  int BadReports() const { return badReports_; }
  // Asks in a row whose reply wait ended without a CSQ report (a sample or
  // not); a report sets it back to 0. The terminal is in data mode, at
  // another baud rate or off; at kUnansweredToHalt the watch halts.
  int UnansweredAsks() const { return unanswered_; }

  // A new sample, after it was added to the history.
  std::function<void(const SignalSample&)> OnSample;
  // Each tick, after it did what it did (a tick that halts the watch is not
  // told here: OnHalt is).
  std::function<void(SignalTick)> OnTick;
  // The watch halted by itself, after the log line.
  std::function<void(SignalHalt)> OnHalt;

 private:
  void Schedule(int delayMs);
  void Tick();
  // Looks every kSettleCheckMs whether the wait of ask number `ask` is over.
  void FollowAsk(int ask);
  // Counts the ask that is out as unanswered once its wait is over without
  // a report, and halts at kUnansweredToHalt.
  void SettleAsk();
  void Halt(SignalHalt reason);
  void TakeReport(const std::string& name, const std::string& value);

  SignalSource& source_;
  Scheduler& scheduler_;
  WallClockMs clock_;
  SignalHistory history_;
  int intervalS_ = kDefaultIntervalS;
  bool started_ = false;
  SignalTick lastTick_ = SignalTick::None;
  int asks_ = 0;
  int badReports_ = 0;
  // An ask whose reply is still to come (or whose wait is still to be seen over).
  bool askOut_ = false;
  int unanswered_ = 0;
  SignalHalt halt_ = SignalHalt::None;
  // Ticks scheduled before the last Start, Stop, halt or interval change, or for a
  // watch that is gone, find a newer generation and do nothing.
  std::shared_ptr<std::uint64_t> generation_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace t418
