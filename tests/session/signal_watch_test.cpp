// The live signal strength: the CSQ rules (value, dBm, quality words) and the
// watch's ticks on a fake clock: the interval, ticks skipped while the port is
// busy or a reply is awaited, 99 as no value, replies that are not a value,
// and the bounded history.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/signal_rules.h"
#include "session/signal_watch.h"
#include "session_fakes.h"

namespace t418 {
namespace {

using testing::FakeClock;
using testing::FakeScheduler;

TEST(SignalRules, RssiToDbmFollowsTheTableAndHasNoValueOutsideIt) {
  const struct {
    int rssi;
    std::optional<int> dbm;
  } cases[] = {
      {0, -113}, {1, -111}, {9, -95}, {10, -93}, {15, -83}, {20, -73}, {30, -53}, {31, -51},
      {99, std::nullopt}, {32, std::nullopt}, {-1, std::nullopt}, {98, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rssi);
    EXPECT_EQ(RssiToDbm(c.rssi), c.dbm);
  }
}

TEST(SignalRules, QualityBandsMeetAtTheirEdges) {
  const struct {
    int rssi;
    SignalQuality quality;
    const char* name;
  } cases[] = {
      {0, SignalQuality::Marginal, "signal_Marginal"},   {9, SignalQuality::Marginal, "signal_Marginal"},
      {10, SignalQuality::Ok, "signal_Ok"},              {14, SignalQuality::Ok, "signal_Ok"},
      {15, SignalQuality::Good, "signal_Good"},          {19, SignalQuality::Good, "signal_Good"},
      {20, SignalQuality::Excellent, "signal_Excellent"}, {31, SignalQuality::Excellent, "signal_Excellent"},
      {99, SignalQuality::Unknown, "signal_Unknown"},    {32, SignalQuality::Unknown, "signal_Unknown"},
      {-5, SignalQuality::Unknown, "signal_Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rssi);
    EXPECT_EQ(QualityOf(c.rssi), c.quality);
    EXPECT_STREQ(QualityTextName(QualityOf(c.rssi)), c.name);
  }
}

TEST(SignalRules, ReportValuesAreReadOrRefused) {
  const struct {
    const char* value;
    std::optional<int> rssi;
  } cases[] = {
      {"24,99", 24}, {" 24,99", 24}, {"24", 24}, {"0,0", 0}, {"31,7", 31}, {"99,99", 99}, {"7, 3 ", 7},
      // Not a signal strength.
      {"", std::nullopt}, {"abc", std::nullopt}, {"32,99", std::nullopt}, {"98", std::nullopt},
      {"24,", std::nullopt}, {",99", std::nullopt}, {"24,8", std::nullopt}, {"-1,99", std::nullopt},
      {"2 4,99", std::nullopt}, {"0024", std::nullopt}, {"24;99", std::nullopt}, {"24,99,1", std::nullopt},
      {"\xd0\xc5\xba\xc5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ParseSignalReport(c.value), c.rssi);
  }
}

// A session as the watch sees it, with each state set by the test. Each ask
// is answered at once with the next of `script` (then with `answer`); an
// ask left unanswered (nullopt) keeps the reply awaited for the session's
// reply wait, as the engine does.
class FakeSignalSource : public SignalSource {
 public:
  static constexpr int kReplyWaitMs = 5000;
  explicit FakeSignalSource(FakeScheduler& scheduler) : scheduler_(scheduler) {}

  bool open = true;
  bool busy = false;
  bool awaited = false;
  int asks = 0;
  std::optional<std::string> answer = "20,99";
  std::deque<std::optional<std::string>> script;
  std::vector<std::string> badReports;
  int haltsLogged = 0;
  std::function<void(const std::string&, const std::string&)> sink;

  bool PortOpen() const override { return open; }
  bool PortBusy() const override { return busy; }
  bool ReplyAwaited() const override { return awaited; }
  void AskSignal() override {
    ++asks;
    std::optional<std::string> reply = answer;
    if (!script.empty()) {
      reply = script.front();
      script.pop_front();
    }
    if (reply) {
      Report(*reply);
      return;
    }
    awaited = true;
    const int mine = ++wait_;
    scheduler_.RunAfter(kReplyWaitMs, [this, mine] {
      if (mine == wait_) awaited = false;
    });
  }
  void LogBadReport(const std::string& value) override { badReports.push_back(value); }
  void LogHalted() override { ++haltsLogged; }
  void SetReportSink(std::function<void(const std::string&, const std::string&)> s) override { sink = std::move(s); }
  void Report(const std::string& value, const std::string& name = "CSQ") {
    ASSERT_TRUE(sink);
    sink(name, value);
  }

 private:
  FakeScheduler& scheduler_;
  int wait_ = 0;
};

class SignalWatchTicks : public ::testing::Test {
 protected:
  // Runs every task due up to `ms` on the fake clock.
  void AdvanceTo(long ms) {
    while (scheduler.RunOneDue(ms)) {
    }
    clock.now = ms;
  }
  std::unique_ptr<SignalWatch> NewWatch(std::int64_t spanMs = SignalHistory::kDefaultSpanMs) {
    auto watch = std::make_unique<SignalWatch>(source, scheduler, [this] { return std::int64_t{clock.now}; }, spanMs);
    watch->OnTick = [this](SignalTick tick) { ticks.push_back({clock.now, tick}); };
    return watch;
  }

  FakeClock clock;
  FakeScheduler scheduler{clock};
  FakeSignalSource source{scheduler};
  std::vector<std::pair<long, SignalTick>> ticks;
};

TEST_F(SignalWatchTicks, AsksAtOnceThenEveryIntervalAndFollowsANewInterval) {
  auto watch = NewWatch();
  EXPECT_EQ(watch->IntervalSeconds(), 2);
  AdvanceTo(10000);
  EXPECT_EQ(source.asks, 0) << "nothing is asked before Start";
  watch->Start();
  AdvanceTo(10000);
  EXPECT_EQ(source.asks, 1);
  AdvanceTo(15999);
  EXPECT_EQ(source.asks, 3);  // 10 s, 12 s, 14 s
  // A new interval counts from now: the next ask 5 s later, not at 16 s.
  watch->SetIntervalSeconds(5);
  AdvanceTo(20998);
  EXPECT_EQ(source.asks, 3);
  AdvanceTo(20999);
  EXPECT_EQ(source.asks, 4);
  AdvanceTo(31000);
  EXPECT_EQ(source.asks, 6);
  const std::vector<long> expected{10000, 12000, 14000, 20999, 25999, 30999};
  std::vector<long> at;
  for (const auto& [when, tick] : ticks) {
    EXPECT_EQ(tick, SignalTick::Asked);
    at.push_back(when);
  }
  EXPECT_EQ(at, expected);

  watch->Stop();
  AdvanceTo(100000);
  EXPECT_EQ(source.asks, 6) << "a stopped watch asks no more";
  EXPECT_FALSE(watch->Started());
}

TEST_F(SignalWatchTicks, IntervalStaysWithinOneToSixtySeconds) {
  auto watch = NewWatch();
  const struct {
    int asked, kept;
  } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {30, 30}, {60, 60}, {61, 60}, {3600, 60}};
  for (const auto& c : cases) {
    watch->SetIntervalSeconds(c.asked);
    EXPECT_EQ(watch->IntervalSeconds(), c.kept) << c.asked;
  }
}

TEST_F(SignalWatchTicks, TicksWhileTheSessionCannotAskAreSkippedNotQueued) {
  auto watch = NewWatch();
  watch->Start();
  AdvanceTo(0);
  ASSERT_EQ(source.asks, 1);
  // A run (or an upgrade) uses the port: ticks go by without asking.
  source.busy = true;
  AdvanceTo(7000);
  EXPECT_EQ(source.asks, 1);
  EXPECT_EQ(watch->LastTick(), SignalTick::Busy);
  // The last ask's reply, or the user's, is still awaited.
  source.busy = false;
  source.awaited = true;
  AdvanceTo(9000);
  EXPECT_EQ(source.asks, 1);
  EXPECT_EQ(watch->LastTick(), SignalTick::Waiting);
  source.awaited = false;
  source.open = false;
  AdvanceTo(11000);
  EXPECT_EQ(source.asks, 1);
  EXPECT_EQ(watch->LastTick(), SignalTick::PortClosed);
  // Free again: one ask per tick, no burst for the ticks that were skipped.
  source.open = true;
  AdvanceTo(13000);
  EXPECT_EQ(source.asks, 2);
  EXPECT_EQ(watch->LastTick(), SignalTick::Asked);
  EXPECT_EQ(ticks.size(), 7u);  // one tick every 2 s from 0 to 12 s
}

TEST_F(SignalWatchTicks, ReportsBecomeSamplesAnd99IsNoValue) {
  auto watch = NewWatch();
  std::vector<int> heard;
  watch->OnSample = [&](const SignalSample& s) { heard.push_back(s.rssi); };
  clock.now = 1000;
  source.Report("12,99");
  clock.now = 3000;
  source.Report("99,99");
  clock.now = 5000;
  source.Report(" 25,0");
  clock.now = 7000;
  source.Report("99,99");
  EXPECT_EQ(heard, (std::vector<int>{12, 99, 25, 99}));

  const SignalHistory& history = watch->History();
  ASSERT_EQ(history.Samples().size(), 4u);
  EXPECT_EQ(history.Samples()[1].atMs, 3000);
  ASSERT_TRUE(history.Current());
  EXPECT_EQ(history.Current()->rssi, kRssiUnknown);
  // Min and max are over known values only.
  EXPECT_EQ(history.Min(), 12);
  EXPECT_EQ(history.Max(), 25);

  SignalHistory onlyUnknown;
  onlyUnknown.Add({0, 99});
  EXPECT_FALSE(onlyUnknown.Min());
  EXPECT_FALSE(onlyUnknown.Max());
  EXPECT_TRUE(onlyUnknown.Current());
}

TEST_F(SignalWatchTicks, AReplyThatIsNotAValueIsLoggedAndKeepsTheCurve) {
  auto watch = NewWatch();
  source.Report("20,99");
  for (const char* bad : {"", "abc", "45,99", "20,x"}) source.Report(bad);
  // Other reports are not the watch's business.
  source.Report("abc", "VER");
  source.Report("1.2.3", "VER");
  EXPECT_EQ(source.badReports, (std::vector<std::string>{"", "abc", "45,99", "20,x"}));
  EXPECT_EQ(watch->BadReports(), 4);
  ASSERT_EQ(watch->History().Samples().size(), 1u);
  EXPECT_EQ(watch->History().Current()->rssi, 20);
}

TEST_F(SignalWatchTicks, TwoSilentAsksHaltTheWatchAndNothingMoreIsSent) {
  // A terminal in data mode: every ask would go on to its far end.
  source.answer = std::nullopt;
  auto watch = NewWatch();
  std::vector<SignalHalt> halts;
  watch->OnHalt = [&](SignalHalt reason) { halts.push_back(reason); };
  watch->Start();
  AdvanceTo(4999);
  EXPECT_EQ(source.asks, 1);
  EXPECT_EQ(watch->LastTick(), SignalTick::Waiting) << "the first ask's wait is not over";
  EXPECT_EQ(watch->UnansweredAsks(), 0);
  // Its wait over with no report: one unanswered ask, the watch goes on.
  AdvanceTo(5000 + SignalWatch::kSettleCheckMs);
  EXPECT_EQ(watch->UnansweredAsks(), 1);
  EXPECT_FALSE(watch->Halted());
  AdvanceTo(6000);
  EXPECT_EQ(source.asks, 2);
  // The second ask's wait ends at 11 s: the watch halts then, not at a later tick.
  AdvanceTo(10999);
  EXPECT_FALSE(watch->Halted());
  AdvanceTo(11000 + SignalWatch::kSettleCheckMs);
  EXPECT_TRUE(watch->Halted());
  EXPECT_EQ(watch->HaltReason(), SignalHalt::NoAnswer);
  EXPECT_EQ(watch->LastTick(), SignalTick::Stopped);
  EXPECT_FALSE(watch->Started());
  EXPECT_EQ(source.haltsLogged, 1);
  EXPECT_EQ(halts, std::vector<SignalHalt>{SignalHalt::NoAnswer});

  // Nothing is asked any more, and nothing is left to come.
  const std::size_t ticksAtHalt = ticks.size();
  AdvanceTo(600000);
  EXPECT_EQ(source.asks, 2);
  EXPECT_EQ(ticks.size(), ticksAtHalt);
  EXPECT_TRUE(scheduler.Empty());
  // The user's own signal query is still a sample; it does not restart the watch.
  source.Report("17,99");
  EXPECT_EQ(watch->History().Current()->rssi, 17);
  EXPECT_EQ(watch->UnansweredAsks(), 0);
  AdvanceTo(700000);
  EXPECT_EQ(source.asks, 2);
  EXPECT_TRUE(watch->Halted());
  EXPECT_EQ(source.haltsLogged, 1) << "the halt is logged once";
}

TEST_F(SignalWatchTicks, AnyCsqReportBetweenSilentAsksStartsTheCountAgain) {
  // Silent, answered, silent, answered...: never two silent asks in a row.
  // A report that is not a value is still an answer; a report of another
  // command is not.
  source.script = {std::nullopt, "junk", std::nullopt, "99,99", std::nullopt, std::nullopt};
  auto watch = NewWatch();
  const int settle = SignalWatch::kSettleCheckMs;
  // At each time: the asks sent and the unanswered count.
  const struct {
    long at;
    int asks, unanswered;
  } steps[] = {
      {0, 1, 0},
      {5000 + settle, 1, 1},   // the first ask's wait is over
      {6000, 2, 0},            // the second answered with junk
      {13000 + settle, 3, 1},  // the third's wait is over
      {14000, 4, 0},           // the fourth answered with 99
      {16000, 5, 0},           // the fifth goes out
  };
  watch->Start();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at);
    AdvanceTo(step.at);
    EXPECT_EQ(source.asks, step.asks);
    EXPECT_EQ(watch->UnansweredAsks(), step.unanswered);
    EXPECT_FALSE(watch->Halted());
  }
  source.Report("ON", "E");
  AdvanceTo(21000 + settle);
  EXPECT_EQ(watch->UnansweredAsks(), 1);
  EXPECT_FALSE(watch->Halted());
  // The sixth silent as well: two in a row.
  AdvanceTo(22000);
  EXPECT_EQ(source.asks, 6);
  AdvanceTo(27000 + settle);
  EXPECT_TRUE(watch->Halted());
  AdvanceTo(40000);
  EXPECT_EQ(source.asks, 6);
  EXPECT_EQ(source.haltsLogged, 1);
  EXPECT_EQ(source.badReports, std::vector<std::string>{"junk"});
}

TEST_F(SignalWatchTicks, AReplyLateInTheWaitStillCountsAsAnAnswer) {
  source.answer = std::nullopt;
  auto watch = NewWatch();
  watch->Start();
  AdvanceTo(4000);
  ASSERT_EQ(source.asks, 1);
  // The terminal answers slowly, within the wait: the engine hands the report over.
  source.Report("12,99");
  source.awaited = false;
  AdvanceTo(6000);
  EXPECT_EQ(source.asks, 2);
  EXPECT_EQ(watch->UnansweredAsks(), 0);
  AdvanceTo(11000 + SignalWatch::kSettleCheckMs);
  EXPECT_EQ(watch->UnansweredAsks(), 1);
  EXPECT_FALSE(watch->Halted());
}

TEST_F(SignalWatchTicks, StartingAgainAfterAHaltAsksAtOnceWithAFreshCount) {
  source.answer = std::nullopt;
  auto watch = NewWatch();
  watch->Start();
  AdvanceTo(20000);
  ASSERT_TRUE(watch->Halted());
  ASSERT_EQ(source.asks, 2);

  // The user resumes (the terminal is back in command mode).
  source.answer = "21,99";
  watch->Start();
  EXPECT_FALSE(watch->Halted());
  EXPECT_EQ(watch->HaltReason(), SignalHalt::None);
  EXPECT_TRUE(watch->Started());
  AdvanceTo(20000);
  EXPECT_EQ(source.asks, 3) << "the first ask comes at once";
  AdvanceTo(30000);
  EXPECT_EQ(source.asks, 8);
  EXPECT_EQ(watch->History().Current()->rssi, 21);

  // Silent again: once more two asks in a row halt it, and it is logged again.
  source.answer = std::nullopt;
  AdvanceTo(60000);
  EXPECT_EQ(source.asks, 10);
  EXPECT_TRUE(watch->Halted());
  EXPECT_EQ(source.haltsLogged, 2);

  // A halted watch that is stopped (the view closed) and started again also
  // begins anew; one silent ask alone does not halt it.
  watch->Stop();
  watch->Start();
  AdvanceTo(65000 + SignalWatch::kSettleCheckMs);
  EXPECT_EQ(source.asks, 11);
  EXPECT_EQ(watch->UnansweredAsks(), 1);
  EXPECT_FALSE(watch->Halted());
}

TEST_F(SignalWatchTicks, AnAskCutShortByAClosedPortIsNotCountedAsUnanswered) {
  source.answer = std::nullopt;
  auto watch = NewWatch();
  watch->Start();
  AdvanceTo(0);
  ASSERT_EQ(source.asks, 1);
  // The port closes before the reply could come (the engine no longer awaits it).
  AdvanceTo(1000);
  source.open = false;
  source.awaited = false;
  AdvanceTo(4000);
  EXPECT_EQ(watch->LastTick(), SignalTick::PortClosed);
  EXPECT_EQ(watch->UnansweredAsks(), 0);
  // Open again and silent: the first unanswered ask, then the second halts.
  source.open = true;
  AdvanceTo(6000);
  EXPECT_EQ(source.asks, 2);
  AdvanceTo(11000 + SignalWatch::kSettleCheckMs);
  EXPECT_EQ(watch->UnansweredAsks(), 1);
  EXPECT_FALSE(watch->Halted());
  AdvanceTo(30000);
  EXPECT_EQ(source.asks, 3);
  EXPECT_TRUE(watch->Halted());
}

TEST_F(SignalWatchTicks, HistoryKeepsTheLastMinutesAndIsCapped) {
  auto watch = NewWatch(60000);
  for (long t = 0; t <= 120000; t += 10000) {
    clock.now = t;
    source.Report(std::to_string(t / 10000) + ",99");
  }
  // 60 s back from the newest (120 s): 60 s … 120 s.
  const auto& samples = watch->History().Samples();
  ASSERT_EQ(samples.size(), 7u);
  EXPECT_EQ(samples.front().atMs, 60000);
  EXPECT_EQ(watch->History().Min(), 6);
  EXPECT_EQ(watch->History().Max(), 12);

  SignalHistory capped(1000000);
  for (std::size_t i = 0; i < SignalHistory::kMaxSamples + 10; ++i) capped.Add({static_cast<std::int64_t>(i), 5});
  EXPECT_EQ(capped.Samples().size(), SignalHistory::kMaxSamples);
  EXPECT_EQ(capped.Samples().front().atMs, 10);
}

TEST_F(SignalWatchTicks, ATickDueAfterTheWatchIsGoneDoesNothing) {
  auto watch = NewWatch();
  watch->Start();
  AdvanceTo(0);
  ASSERT_EQ(source.asks, 1);
  watch.reset();
  EXPECT_FALSE(source.sink) << "the watch unhooks itself from the reports";
  ASSERT_FALSE(scheduler.Empty());
  AdvanceTo(10000);
  EXPECT_EQ(source.asks, 1);
}

}  // namespace
}  // namespace t418
