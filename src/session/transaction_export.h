#pragma once
// What a ledger says in sum and how it leaves the program: the latency
// percentiles and the slowest transaction, a CSV table and one JSON object per
// transaction (t418ctl's trace). Texts leave as UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/transaction_ledger.h"

namespace t418 {

// Over the finished transactions (latency: from the line out to its end).
struct LatencySummary {
  std::size_t count = 0;   // finished transactions
  std::size_t failed = 0;  // refused, unanswered or lost
  std::int64_t p50Ms = -1;  // -1 when none finished
  std::int64_t p95Ms = -1;
  std::optional<Transaction> slowest;  // the first of the longest
};

// Gathers finished transactions (of one session or many) for a summary;
// keeps only their latencies and the slowest.
class LatencyTally {
 public:
  void Add(const Transaction& transaction);
  void Add(const std::vector<Transaction>& transactions);
  // Nearest-rank percentiles: p50 of 10, 20, 30, 40 is 20, p95 is 40.
  LatencySummary Summary() const;

 private:
  std::vector<std::int64_t> latencies_;
  std::size_t failed_ = 0;
  std::optional<Transaction> slowest_;
};

LatencySummary SummarizeLatency(const std::vector<Transaction>& transactions);

// "p50 12 ms, p95 180 ms, slowest AT+CSQ 5150 ms"; "-" when none finished.
std::string LatencyText(const LatencySummary& summary);

// "AT+VER?" of "AT+VER?" CR LF, as UTF-8.
std::string CommandText(const Transaction& transaction);

// "HH:MM:SS".
std::string ClockText(const TimeOfDay& time);

// A CSV table (RFC 4180: CR LF row ends, a field holding a comma, quote or
// line break quoted, quotes doubled): a header, then one row per transaction.
// Columns: number, time, sent_ms, command, outcome, first_byte_ms (empty: no
// byte), latency_ms (empty: pending), bytes_sent, bytes_received, report, kind
// ("run" or "single").
std::string TransactionsCsv(const std::vector<Transaction>& transactions);
std::string TransactionsCsv(const TransactionLedger& ledger);

// One JSON object on one line, no line end: the same fields, with null for an
// absent time, and `port` first when given.
std::string TransactionJson(const Transaction& transaction, const std::string& port = {});

}  // namespace t418
