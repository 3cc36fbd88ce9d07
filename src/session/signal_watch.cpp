/*
 * Keeps a time-bounded history of RSSI samples, hooks a session's reports up to the watch, and
 * drives periodic signal queries. SessionSignalSource puts itself in front of Session::OnReport
 * and passes each report on to the sink that the watch installs. The watch's ticks ask through the
 * source, and every CSQ report that comes through the sink becomes a sample. A shared generation
 * counter lets each scheduled tick check that it is still the current one, while askOut_ and
 * unanswered_ count asks that go unanswered until the watch halts.
 */
#include "session/signal_watch.h"

#include <algorithm>
#include <chrono>

#include "session/session.h"
#include "session/signal_rules.h"

namespace t418 {

void SignalHistory::Add(const SignalSample& sample) {
  samples_.push_back(sample);
  while (!samples_.empty() && samples_.front().atMs < sample.atMs - spanMs_) samples_.pop_front();
  while (samples_.size() > kMaxSamples) samples_.pop_front();
}

std::optional<SignalSample> SignalHistory::Current() const {
  if (samples_.empty()) return std::nullopt;
  return samples_.back();
}

std::optional<int> SignalHistory::Min() const {
  std::optional<int> low;
  for (const auto& s : samples_)
    if (s.rssi != kRssiUnknown && (!low || s.rssi < *low)) low = s.rssi;
  return low;
}

std::optional<int> SignalHistory::Max() const {
  std::optional<int> high;
  for (const auto& s : samples_)
    if (s.rssi != kRssiUnknown && (!high || s.rssi > *high)) high = s.rssi;
  return high;
}

// ---- The session as the source ----

SessionSignalSource::SessionSignalSource(Session& session) : session_(session), previous_(session.OnReport) {
  // The earlier handler runs first so whatever listened before still hears each report; the
  // destructor puts it back because this lambda holds this.
  session_.OnReport = [this](const std::string& name, const std::string& value) {
    if (previous_) previous_(name, value);
    if (sink_) sink_(name, value);
  };
}

SessionSignalSource::~SessionSignalSource() { session_.OnReport = previous_; }

bool SessionSignalSource::PortOpen() const { return session_.PortOpen(); }

bool SessionSignalSource::PortBusy() const {
  // A firmware file held for the boot loader counts as busy even while the upgrade stage is still
  // Idle.
  return session_.RunInProgress() || session_.FirmwareArmed() || session_.FirmwareStage() != UpgradeStage::Idle;
}

bool SessionSignalSource::ReplyAwaited() const {
  return session_.Engine().AwaitedSingleReplies() > 0 || session_.Engine().Pausing();
}

void SessionSignalSource::AskSignal() { session_.StartAction(SessionAction::QuerySignal); }

void SessionSignalSource::LogBadReport(const std::string& value) {
  session_.Log().LogWarning(session_.Lang().LangText("info_SignalBadReport") + value);
}

void SessionSignalSource::LogHalted() { session_.Log().LogWarning(session_.Lang().LangText("info_SignalHalted")); }

void SessionSignalSource::SetReportSink(std::function<void(const std::string&, const std::string&)> sink) {
  sink_ = std::move(sink);
}

// ---- The watch ----

namespace {
std::int64_t SystemWallMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

SignalWatch::SignalWatch(SignalSource& source, Scheduler& scheduler, WallClockMs clock, std::int64_t spanMs)
    : source_(source), scheduler_(scheduler), clock_(clock ? std::move(clock) : SystemWallMs), history_(spanMs) {
  source_.SetReportSink([this](const std::string& name, const std::string& value) { TakeReport(name, value); });
}

SignalWatch::~SignalWatch() {
  // Bumping the generation turns every pending tick and ask check into a no-op, and clearing the
  // sink keeps reports from reaching a destroyed watch.
  ++*generation_;
  source_.SetReportSink({});
}

void SignalWatch::SetIntervalSeconds(int seconds) {
  // 0 becomes 1 and 90 becomes 60; rescheduling drops the tick already set and counts a fresh
  // interval from now.
  intervalS_ = std::clamp(seconds, kMinIntervalS, kMaxIntervalS);
  if (started_) Schedule(intervalS_ * 1000);
}

void SignalWatch::Start() {
  started_ = true;
  halt_ = SignalHalt::None;
  askOut_ = false;
  unanswered_ = 0;
  // Schedule bumps the generation, so ticks scheduled before this Start are dropped.
  Schedule(0);
}

void SignalWatch::Stop() {
  started_ = false;
  askOut_ = false;
  ++*generation_;
}

void SignalWatch::Schedule(int delayMs) {
  const std::uint64_t mine = ++*generation_;
  std::weak_ptr<std::uint64_t> generation = generation_;
  scheduler_.RunAfter(delayMs, [this, generation, mine] {
    const auto current = generation.lock();
    // Only the most recently scheduled tick runs; if the watch was destroyed meanwhile, lock
    // returns empty.
    if (current && *current == mine) Tick();
  });
}

void SignalWatch::Tick() {
  // The next tick is due one interval after this one, whatever this one does
  // (a halt cancels it).
  Schedule(intervalS_ * 1000);
  // Settling first decides the previous ask before a new one goes out; if that halts the watch,
  // Halt's generation bump cancels the tick just scheduled.
  SettleAsk();
  if (Halted()) return;
  if (!source_.PortOpen()) {
    lastTick_ = SignalTick::PortClosed;
  } else if (source_.PortBusy()) {
    lastTick_ = SignalTick::Busy;
  } else if (source_.ReplyAwaited()) {
    lastTick_ = SignalTick::Waiting;
  } else {
    lastTick_ = SignalTick::Asked;
    const int ask = ++asks_;
    askOut_ = true;
    source_.AskSignal();
    // AskSignal may deliver the report at once through TakeReport, which clears askOut_; only an
    // ask still out is followed.
    if (askOut_) FollowAsk(ask);
  }
  if (OnTick) OnTick(lastTick_);
}

void SignalWatch::FollowAsk(int ask) {
  std::weak_ptr<std::uint64_t> alive = generation_;
  scheduler_.RunAfter(kSettleCheckMs, [this, alive, ask] {
    // The watch is gone, or the ask was answered, dropped or followed by another.
    if (!alive.lock() || !askOut_ || asks_ != ask) return;
    SettleAsk();
    if (askOut_) FollowAsk(ask);
  });
}

void SignalWatch::SettleAsk() {
  if (!askOut_) return;
  if (!source_.PortOpen()) {
    // A closed port answers nothing: the ask that was out does not count.
    askOut_ = false;
    return;
  }
  // While the reply is still awaited the ask stays out, and FollowAsk or the next tick looks at it
  // again.
  if (source_.ReplyAwaited()) return;
  askOut_ = false;
  // With kUnansweredToHalt at 2, the second ask in a row whose wait ends without a CSQ report
  // halts the watch.
  if (++unanswered_ >= kUnansweredToHalt) Halt(SignalHalt::NoAnswer);
}

void SignalWatch::Halt(SignalHalt reason) {
  started_ = false;
  ++*generation_;
  halt_ = reason;
  lastTick_ = SignalTick::Stopped;
  source_.LogHalted();
  if (OnHalt) OnHalt(reason);
}

void SignalWatch::TakeReport(const std::string& name, const std::string& value) {
  if (name != "CSQ") return;
  // The terminal answers (a value or not): the silence count begins anew.
  askOut_ = false;
  unanswered_ = 0;
  const auto rssi = ParseSignalReport(value);
  if (!rssi) {
    ++badReports_;
    source_.LogBadReport(value);
    return;
  }
  // Only a parsed value is stamped, and the time taken by clock_ is when the report arrives, not
  // when the ask went out.
  const SignalSample sample{clock_(), *rssi};
  history_.Add(sample);
  if (OnSample) OnSample(sample);
}

}  // namespace t418
