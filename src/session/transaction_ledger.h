#pragma once
// The transaction ledger: every command line the session sends becomes one
// transaction, paired with the terminal's reply to it. A transaction keeps the
// line (GBK, as sent), when it went out, the time to the first byte and to the
// end, how it ended and the bytes each way, so that a front end can tell which
// command is slow, which one failed and how long each took.
//
// The engine tells the ledger what it does (lines out, bytes in, replies taken,
// time-outs, runs given up); the ledger only records. Replies come in the order
// the lines went out: the reply to a single command awaited goes to the oldest
// one, else to the run's current line. A switched-off ledger records nothing and
// costs one test per call.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/traffic_log.h"

namespace t418 {

// Milliseconds on a monotonic clock.
class LedgerClock {
 public:
  virtual ~LedgerClock() = default;
  virtual std::int64_t NowMs() const = 0;
};

// The machine's steady clock, the one the event loops' timers run on.
class SteadyLedgerClock : public LedgerClock {
 public:
  std::int64_t NowMs() const override;
};

enum class TransactionOutcome : std::uint8_t {
  Pending,    // still awaited
  Answered,   // a whole reply without a report ("OK", a confirmation)
  Report,     // a whole reply holding a report ("+NAME:VALUE")
  Refused,    // "+ERR:"
  NoReply,    // given up: the reply timer ran out and the terminal could not be brought back
  Recovered,  // silent, and the time-out recovery ("+++", "a") brought the terminal back
  Lost,       // still awaited when the run was stopped or the port closed or lost
};

// Whether the terminal failed the line: refused, unanswered or lost.
inline bool IsFailure(TransactionOutcome outcome) {
  return outcome == TransactionOutcome::Refused || outcome == TransactionOutcome::NoReply ||
         outcome == TransactionOutcome::Lost;
}

// A word for each outcome ("answered", "report", "refused", "no-reply",
// "recovered", "lost", "pending"), as exports write it.
std::string_view OutcomeWord(TransactionOutcome outcome);

struct Transaction {
  std::uint64_t number = 0;     // from 1, in the order the lines went out
  std::string line;             // GBK, line end included, as sent
  bool single = false;          // a single command or a typed line, outside a run
  TimeOfDay clock;              // the log's clock when the line went out
  std::int64_t sentMs = 0;      // the ledger clock, from the ledger's start
  std::int64_t firstByteMs = -1;  // since sent; -1: no byte came
  std::int64_t latencyMs = -1;    // since sent, to the end (the whole reply, or giving up); -1 while pending
  TransactionOutcome outcome = TransactionOutcome::Pending;
  std::string report;           // the report's name (outcome Report)
  std::size_t bytesSent = 0;    // the line, and "+++"/"a" of a recovery
  std::size_t bytesReceived = 0;

  bool Finished() const { return outcome != TransactionOutcome::Pending; }
  bool Failed() const { return IsFailure(outcome); }
};

// Hears new and finished transactions, on the loop's thread.
class TransactionListener {
 public:
  virtual ~TransactionListener() = default;
  virtual void TransactionStarted(const Transaction& transaction) { (void)transaction; }
  virtual void TransactionFinished(const Transaction& transaction) = 0;
};

class TransactionLedger {
 public:
  // The oldest transactions beyond this many are dropped (a window polling
  // for hours must not grow without end).
  static constexpr std::size_t kDefaultCapacity = 100000;

  // `wallClock` stamps each transaction with the time of day (none: 00:00:00).
  explicit TransactionLedger(const LedgerClock& clock, const LogClock* wallClock = nullptr);

  // On by default. Switching off keeps the recorded transactions and ends
  // those still awaited as lost.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  void SetCapacity(std::size_t capacity);

  void AddListener(TransactionListener* listener);
  void RemoveListener(TransactionListener* listener);

  // Oldest first.
  const std::deque<Transaction>& Transactions() const { return transactions_; }
  // The finished ones, oldest first.
  std::vector<Transaction> Finished() const;
  // Forgets every transaction; numbers start again at 1.
  void Clear();

  // ---- What the engine tells ----
  // A line of the run went out ("+++" and "a" too: they count towards the
  // recovery of a silent line and are no transaction of their own).
  void RunLineSent(const std::string& line);
  // A single command or a typed command line went out; its reply is awaited.
  void SingleSent(const std::string& line);
  // Bytes of the awaited reply arrived.
  void Received(std::size_t count);
  // A whole reply to the run's current line (`line`), with the report it held
  // ("" for none).
  void RunReplied(const std::string& line, bool refused, const std::string& report);
  // A whole reply to the oldest single command awaited.
  void SingleReplied(bool refused, const std::string& report);
  // The run's line stayed silent and the engine tries to bring the terminal back.
  void RecoveryStarted();
  // The run's line (or its recovery) stayed silent and the run is given up.
  void RunUnanswered();
  // The single commands awaited are no longer awaited.
  void SinglesUnanswered();
  // The run was stopped or the port closed or lost: whatever is awaited is lost.
  void Abandoned();

 private:
  Transaction* Find(std::uint64_t number);
  void Open(const std::string& line, bool single);
  void Finish(std::uint64_t number, TransactionOutcome outcome, const std::string& report = {});
  void Trim();

  const LedgerClock& clock_;
  const LogClock* wallClock_;
  std::int64_t startMs_;
  bool enabled_ = true;
  std::size_t capacity_ = kDefaultCapacity;
  std::deque<Transaction> transactions_;
  std::uint64_t nextNumber_ = 1;
  // Open transactions: the run's line (0: none), whether it is being
  // recovered, and the single commands awaited, oldest first.
  std::uint64_t runOpen_ = 0;
  bool recovering_ = false;
  std::deque<std::uint64_t> singlesOpen_;
  std::vector<TransactionListener*> listeners_;
};

}  // namespace t418
