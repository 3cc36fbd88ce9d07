// The signal watch on a real session over a pseudo-terminal: its asks are the
// session's own signal query (the log shows them as the button's), it keeps
// off the port during a run, and the user's actions while an ask is in flight
// go out and are answered.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "loop/poll_loop.h"
#include "serial/serial_fixtures.h"
#include "session/headless_session.h"
#include "session/signal_watch.h"
#include "session_fakes.h"
#include "temp_folder.h"

namespace t418 {
namespace {

using namespace std::chrono_literals;

class SignalWatchOnSession : public ::testing::Test {
 protected:
  void SetUp() override {
    LineOptions options;
    options.delayMs = 0;
    session_ = std::make_unique<HeadlessSession>(loop_, program_.path().string(), options);
    ASSERT_TRUE(session_->OpenPort(pty_.Path())) << session_->Core().OpenFailureText();
    source_ = std::make_unique<SessionSignalSource>(session_->Core());
    // Ticks on a fake clock, the session's bytes on the real loop.
    watch_ = std::make_unique<SignalWatch>(*source_, scheduler_, [this] { return std::int64_t{clock_.now}; });
    watch_->OnSample = [this](const SignalSample& s) { samples_.push_back(s.rssi); };
  }
  void TearDown() override {
    watch_.reset();
    source_.reset();
    session_.reset();
  }
  // The next tick of the watch.
  void Tick() {
    clock_.now += watch_->IntervalSeconds() * 1000;
    while (scheduler_.RunOneDue(clock_.now)) {
    }
  }
  // Runs the loop until the far end received `text` (what it received is
  // kept, so each call looks for what came after the last find).
  bool FarEndGets(const std::string& text) {
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < giveUp) {
      farEnd_ += pty_.Read(4096, 20ms);
      if (const auto at = farEnd_.find(text); at != std::string::npos) {
        farEnd_.erase(0, at + text.size());
        return true;
      }
      loop_.RunUntil([] { return false; }, 10ms);
    }
    return false;
  }
  // Runs the loop for a while and gives what the far end received meanwhile.
  std::string FarEndAfter(std::chrono::milliseconds wait) {
    loop_.RunUntil([] { return false; }, wait);
    farEnd_ += pty_.Read(4096, 20ms);
    return std::exchange(farEnd_, {});
  }
  bool RunUntil(const std::function<bool()>& done) { return loop_.RunUntil(done, 5s); }

  testing::TempFolder program_;
  PollLoop loop_;
  test::Pty pty_;
  std::unique_ptr<HeadlessSession> session_;
  testing::FakeClock clock_;
  testing::FakeScheduler scheduler_{clock_};
  std::unique_ptr<SessionSignalSource> source_;
  std::unique_ptr<SignalWatch> watch_;
  std::vector<int> samples_;
  std::string farEnd_;
};

TEST_F(SignalWatchOnSession, AsksThroughTheSessionAndTakesItsReply) {
  std::vector<std::string> heardBefore;
  // A handler set before the watch still hears every report.
  watch_.reset();
  source_.reset();
  session_->Core().OnReport = [&](const std::string& name, const std::string&) { heardBefore.push_back(name); };
  source_ = std::make_unique<SessionSignalSource>(session_->Core());
  watch_ = std::make_unique<SignalWatch>(*source_, scheduler_, [this] { return std::int64_t{clock_.now}; });
  watch_->OnSample = [this](const SignalSample& s) { samples_.push_back(s.rssi); };

  watch_->Start();
  Tick();
  ASSERT_TRUE(FarEndGets("AT+CSQ\r\n"));
  EXPECT_EQ(watch_->LastTick(), SignalTick::Asked);
  // Until the reply came, the next tick waits for it instead of asking again.
  Tick();
  EXPECT_EQ(watch_->LastTick(), SignalTick::Waiting);
  pty_.Write("\r\n+CSQ:17,99\r\n\r\nOK\r\n\r\n");
  ASSERT_TRUE(RunUntil([&] { return !samples_.empty(); }));
  EXPECT_EQ(samples_, std::vector<int>{17});
  EXPECT_EQ(heardBefore, std::vector<std::string>{"CSQ"});

  // A reply that is not a signal strength: one warning in the log, no sample.
  Tick();
  ASSERT_TRUE(FarEndGets("AT+CSQ\r\n"));
  pty_.Write("\r\n+CSQ:strong\r\n\r\nOK\r\n\r\n");
  ASSERT_TRUE(RunUntil([&] { return watch_->BadReports() == 1; }));
  EXPECT_EQ(session_->LastWarning(), "Signal strength reply not understood: strong");
  EXPECT_EQ(samples_.size(), 1u);
  EXPECT_EQ(heardBefore.size(), 2u);

  // Gone, the watch leaves the session's handler as it found it.
  watch_.reset();
  source_.reset();
  ASSERT_TRUE(session_->Core().OnReport);
  session_->Core().OnReport("X", "1");
  EXPECT_EQ(heardBefore.back(), "X");
}

TEST_F(SignalWatchOnSession, KeepsOffThePortWhileARunGoes) {
  watch_->Start();
  ASSERT_TRUE(session_->Core().ReadAll());
  ASSERT_TRUE(FarEndGets("AT+VER?\r\n"));
  Tick();
  Tick();
  EXPECT_EQ(watch_->LastTick(), SignalTick::Busy);
  EXPECT_EQ(FarEndAfter(100ms), "") << "nothing goes between a run's lines";
  EXPECT_EQ(watch_->Asks(), 0);
  // The run over, the next tick asks.
  session_->Core().StopRun();
  Tick();
  EXPECT_EQ(watch_->LastTick(), SignalTick::Asked);
  EXPECT_TRUE(FarEndGets("AT+CSQ\r\n"));
}

TEST_F(SignalWatchOnSession, TheUsersActionDuringAnAskGoesOutAndIsAnswered) {
  watch_->Start();
  Tick();
  ASSERT_TRUE(FarEndGets("AT+CSQ\r\n"));
  // The user reads the version while the ask's reply is still awaited: it is
  // not refused, goes out, and both replies find their line.
  ASSERT_TRUE(session_->Core().StartAction(SessionAction::QueryVersion));
  EXPECT_TRUE(session_->Core().RunInProgress());
  ASSERT_TRUE(FarEndGets("AT+VER?\r\n"));
  pty_.Write("\r\n+CSQ:23,99\r\n\r\nOK\r\n\r\n");
  ASSERT_TRUE(RunUntil([&] { return !samples_.empty(); }));
  EXPECT_TRUE(session_->Core().RunInProgress()) << "the ask's reply does not end the user's run";
  Tick();
  EXPECT_EQ(watch_->LastTick(), SignalTick::Busy);
  pty_.Write("\r\n+VER:V1.0.0\r\n\r\nOK\r\n\r\n");
  ASSERT_TRUE(RunUntil([&] { return !session_->Core().RunInProgress(); }));
  EXPECT_EQ(session_->Core().Values().Value("VER"), "V1.0.0");
  EXPECT_EQ(samples_, std::vector<int>{23});
}

}  // namespace
}  // namespace t418
