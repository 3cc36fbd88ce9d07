/*
 * Records each sent line as a numbered transaction in a bounded deque and closes it as the engine
 * reports replies, time-outs, recoveries or losses. Open appends a transaction, numbers it and
 * trims the deque; Finish stamps the outcome and latency once and tells the listeners. At most one
 * run line is open at a time (runOpen_), along with a queue of awaited singles (singlesOpen_), and
 * incoming bytes and replies go to the oldest single first, else to the run line. Times are
 * milliseconds since startMs_, which is set at construction and by Clear.
 */
#include "session/transaction_ledger.h"

#include <algorithm>
#include <chrono>

#include "session/session_engine.h"

namespace t418 {
namespace {

TransactionOutcome ReplyOutcome(bool refused, const std::string& report) {
  // A refusal wins over a report; an accepted reply with an empty report name is Answered.
  if (refused) return TransactionOutcome::Refused;
  return report.empty() ? TransactionOutcome::Answered : TransactionOutcome::Report;
}

}  // namespace

std::int64_t SteadyLedgerClock::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string_view OutcomeWord(TransactionOutcome outcome) {
  switch (outcome) {
    case TransactionOutcome::Pending: return "pending";
    case TransactionOutcome::Answered: return "answered";
    case TransactionOutcome::Report: return "report";
    case TransactionOutcome::Refused: return "refused";
    case TransactionOutcome::NoReply: return "no-reply";
    case TransactionOutcome::Recovered: return "recovered";
    case TransactionOutcome::Lost: return "lost";
  }
  // Reached only for a value outside the enum.
  return "pending";
}

TransactionLedger::TransactionLedger(const LedgerClock& clock, const LogClock* wallClock)
    : clock_(clock), wallClock_(wallClock), startMs_(clock.NowMs()) {}

void TransactionLedger::SetEnabled(bool on) {
  // Abandoned runs before enabled_ changes, because it does nothing once the ledger is off.
  if (!on) Abandoned();
  enabled_ = on;
}

void TransactionLedger::SetCapacity(std::size_t capacity) {
  // A capacity of 0 becomes 1, and a smaller capacity drops the oldest transactions at once.
  capacity_ = std::max<std::size_t>(capacity, 1);
  Trim();
}

void TransactionLedger::AddListener(TransactionListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TransactionLedger::RemoveListener(TransactionListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

std::vector<Transaction> TransactionLedger::Finished() const {
  std::vector<Transaction> finished;
  finished.reserve(transactions_.size());
  for (const auto& t : transactions_)
    if (t.Finished()) finished.push_back(t);
  return finished;
}

void TransactionLedger::Clear() {
  transactions_.clear();
  nextNumber_ = 1;
  runOpen_ = 0;
  recovering_ = false;
  singlesOpen_.clear();
  startMs_ = clock_.NowMs();
}

Transaction* TransactionLedger::Find(std::uint64_t number) {
  if (number == 0 || transactions_.empty()) return nullptr;
  const std::uint64_t first = transactions_.front().number;
  // Numbers in the deque are consecutive, since Open numbers in order and Trim drops only from the
  // front. With a front number of 5, number 7 sits at index 2; a trimmed or not yet opened number
  // gives nullptr.
  if (number < first || number - first >= transactions_.size()) return nullptr;
  return &transactions_[static_cast<std::size_t>(number - first)];
}

void TransactionLedger::Open(const std::string& line, bool single) {
  const std::int64_t now = clock_.NowMs();
  Transaction t;
  t.number = nextNumber_++;
  t.line = line;
  t.single = single;
  if (wallClock_) t.clock = wallClock_->Now();
  t.sentMs = now - startMs_;
  t.bytesSent = line.size();
  transactions_.push_back(std::move(t));
  if (single)
    singlesOpen_.push_back(transactions_.back().number);
  else
    runOpen_ = transactions_.back().number;
  Trim();
  // The new transaction is looked up again after Trim. An older open transaction that was trimmed
  // away can no longer be found, so later replies for it are ignored.
  if (const Transaction* opened = Find(nextNumber_ - 1))
    for (auto* listener : listeners_) listener->TransactionStarted(*opened);
}

void TransactionLedger::Finish(std::uint64_t number, TransactionOutcome outcome, const std::string& report) {
  Transaction* t = Find(number);
  // A transaction finishes only once; a second Finish for the same number is ignored.
  if (!t || t->Finished()) return;
  t->outcome = outcome;
  t->report = report;
  // Sent at 1000 ms and finished at 1250 ms on the ledger's time gives a latency of 250.
  t->latencyMs = clock_.NowMs() - startMs_ - t->sentMs;
  for (auto* listener : listeners_) listener->TransactionFinished(*t);
}

void TransactionLedger::Trim() {
  while (transactions_.size() > capacity_) transactions_.pop_front();
}

void TransactionLedger::RunLineSent(const std::string& line) {
  if (!enabled_) return;
  if (IsModeSwitch(line)) {
    // Mode switch lines open no transaction; during a recovery their bytes count towards the run's
    // line.
    if (Transaction* t = recovering_ ? Find(runOpen_) : nullptr) t->bytesSent += line.size();
    return;
  }
  // A recovery whose mode answer was skipped (its "+++" refused) ends when the line goes again.
  if (runOpen_ != 0) Finish(runOpen_, recovering_ ? TransactionOutcome::Recovered : TransactionOutcome::Lost);
  recovering_ = false;
  Open(line, false);
}

void TransactionLedger::SingleSent(const std::string& line) {
  if (!enabled_) return;
  Open(line, true);
}

void TransactionLedger::Received(std::size_t count) {
  if (!enabled_) return;
  // While any single is awaited, bytes go to the oldest one, else to the run's line.
  const std::uint64_t number = singlesOpen_.empty() ? runOpen_ : singlesOpen_.front();
  Transaction* t = Find(number);
  if (!t) return;
  // During a recovery the bytes answer the mode switch, so they set no first-byte time.
  if (t->firstByteMs < 0 && !recovering_) t->firstByteMs = clock_.NowMs() - startMs_ - t->sentMs;
  t->bytesReceived += count;
}

void TransactionLedger::RunReplied(const std::string& line, bool refused, const std::string& report) {
  if (!enabled_ || runOpen_ == 0) return;
  if (recovering_) {
    // "+++" answered: "a" goes next; "a" answered (or "+++" refused): the terminal is back.
    if (line == marker::kModeEntry && !refused) return;
    Finish(runOpen_, TransactionOutcome::Recovered);
  } else {
    Finish(runOpen_, ReplyOutcome(refused, report), report);
  }
  runOpen_ = 0;
  recovering_ = false;
}

void TransactionLedger::SingleReplied(bool refused, const std::string& report) {
  if (!enabled_ || singlesOpen_.empty()) return;
  const std::uint64_t number = singlesOpen_.front();
  // Replies come in the order the lines went out, so this reply belongs to the oldest single.
  singlesOpen_.pop_front();
  Finish(number, ReplyOutcome(refused, report), report);
}

void TransactionLedger::RecoveryStarted() {
  if (!enabled_ || runOpen_ == 0) return;
  recovering_ = true;
}

void TransactionLedger::RunUnanswered() {
  if (!enabled_ || runOpen_ == 0) return;
  Finish(runOpen_, TransactionOutcome::NoReply);
  runOpen_ = 0;
  recovering_ = false;
}

void TransactionLedger::SinglesUnanswered() {
  if (!enabled_) return;
  while (!singlesOpen_.empty()) {
    Finish(singlesOpen_.front(), TransactionOutcome::NoReply);
    singlesOpen_.pop_front();
  }
}

void TransactionLedger::Abandoned() {
  if (!enabled_) return;
  if (runOpen_ != 0) Finish(runOpen_, TransactionOutcome::Lost);
  runOpen_ = 0;
  recovering_ = false;
  while (!singlesOpen_.empty()) {
    Finish(singlesOpen_.front(), TransactionOutcome::Lost);
    singlesOpen_.pop_front();
  }
}

}  // namespace t418
