/*
 * Turns transactions into a latency summary and into CSV rows or JSON objects. LatencyTally
 * collects the latencies and failures of finished transactions and keeps the slowest; Summary
 * sorts a copy and reads the percentiles by nearest rank. The export functions share CommandText
 * and ClockText, and they convert GBK texts to UTF-8 before escaping them. A negative time becomes
 * an empty CSV field or a JSON null.
 */
#include "session/transaction_export.h"

#include <algorithm>
#include <cstdio>

#include "text/gbk.h"

namespace t418 {
namespace {

std::string CsvField(const std::string& text) {
  // Text without a comma, quote or line break is written bare; a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + '"';
}

std::string OptionalMs(std::int64_t ms, const char* none) { return ms < 0 ? none : std::to_string(ms); }

std::int64_t NearestRank(const std::vector<std::int64_t>& sorted, int percent) {
  // The smallest value with at least `percent` % of the values at or below it.
  const std::size_t rank = (sorted.size() * static_cast<std::size_t>(percent) + 99) / 100;
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace

void LatencyTally::Add(const Transaction& t) {
  if (!t.Finished()) return;
  latencies_.push_back(t.latencyMs);
  if (t.Failed()) ++failed_;
  // Only a strictly greater latency replaces the slowest, so the first of equal latencies is kept.
  if (!slowest_ || t.latencyMs > slowest_->latencyMs) slowest_ = t;
}

void LatencyTally::Add(const std::vector<Transaction>& transactions) {
  for (const auto& t : transactions) Add(t);
}

LatencySummary LatencyTally::Summary() const {
  LatencySummary summary;
  summary.count = latencies_.size();
  summary.failed = failed_;
  summary.slowest = slowest_;
  // Returning here keeps NearestRank off an empty vector and leaves p50 and p95 at -1.
  if (latencies_.empty()) return summary;
  std::vector<std::int64_t> sorted = latencies_;
  std::sort(sorted.begin(), sorted.end());
  summary.p50Ms = NearestRank(sorted, 50);
  summary.p95Ms = NearestRank(sorted, 95);
  return summary;
}

LatencySummary SummarizeLatency(const std::vector<Transaction>& transactions) {
  LatencyTally tally;
  tally.Add(transactions);
  return tally.Summary();
}

std::string LatencyText(const LatencySummary& summary) {
  if (summary.count == 0 || !summary.slowest) return "-";
  return "p50 " + std::to_string(summary.p50Ms) + " ms, p95 " + std::to_string(summary.p95Ms) + " ms, slowest " +
         CommandText(*summary.slowest) + " " + std::to_string(summary.slowest->latencyMs) + " ms";
}

std::string CommandText(const Transaction& transaction) {
  std::string_view line = transaction.line;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return GbkToUtf8(line);
}

std::string ClockText(const TimeOfDay& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
  return text;
}

std::string TransactionsCsv(const std::vector<Transaction>& transactions) {
  std::string csv =
      "number,time,sent_ms,command,outcome,first_byte_ms,latency_ms,bytes_sent,bytes_received,report,kind\r\n";
  for (const auto& t : transactions) {
    csv += std::to_string(t.number) + ',' + ClockText(t.clock) + ',' + std::to_string(t.sentMs) + ',' +
           CsvField(CommandText(t)) + ',' + std::string(OutcomeWord(t.outcome)) + ',' +
           OptionalMs(t.firstByteMs, "") + ',' + OptionalMs(t.latencyMs, "") + ',' + std::to_string(t.bytesSent) +
           ',' + std::to_string(t.bytesReceived) + ',' + CsvField(GbkToUtf8(t.report)) + ',' +
           (t.single ? "single" : "run") + "\r\n";
  }
  return csv;
}

std::string TransactionsCsv(const TransactionLedger& ledger) {
  // The ledger's deque is copied into a vector so the same row writer can be used.
  return TransactionsCsv(std::vector<Transaction>(ledger.Transactions().begin(), ledger.Transactions().end()));
}

std::string TransactionJson(const Transaction& t, const std::string& port) {
  std::string json = "{";
  // An empty port leaves the key out, so the object then starts with "number".
  if (!port.empty()) json += "\"port\":" + JsonString(port) + ',';
  // time and outcome are inserted without JsonString, because ClockText yields only digits and
  // colons and OutcomeWord yields fixed words.
  json += "\"number\":" + std::to_string(t.number) + ",\"time\":\"" + ClockText(t.clock) +
          "\",\"sent_ms\":" + std::to_string(t.sentMs) + ",\"command\":" + JsonString(CommandText(t)) +
          ",\"outcome\":\"" + std::string(OutcomeWord(t.outcome)) +
          "\",\"first_byte_ms\":" + OptionalMs(t.firstByteMs, "null") +
          ",\"latency_ms\":" + OptionalMs(t.latencyMs, "null") + ",\"bytes_sent\":" + std::to_string(t.bytesSent) +
          ",\"bytes_received\":" + std::to_string(t.bytesReceived) + ",\"report\":" + JsonString(GbkToUtf8(t.report)) +
          ",\"kind\":\"" + (t.single ? "single" : "run") + "\"}";
  return json;
}

}  // namespace t418
