/*
 * Tests that the ledger records each command line the engine sends as one transaction with its
 * outcome, timings and byte counts, and that its latency summary and its CSV and JSON exports are
 * right. LedgerRig wires an engine on a fake clock to a ledger and a recording listener. StartRun
 * queues the lines and sends the first one. ReplyAfter moves the clock and then feeds the
 * terminal's bytes, and NextLine waits out the pause and collects what was written. Each timing
 * the tests expect is the sum of the Advance steps taken since the line went out.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "session/transaction_export.h"
#include "session/transaction_ledger.h"
#include "session_fakes.h"
#include "text/gbk.h"

namespace t418 {
namespace {

using testing::EngineRig;

// Keeps the number of each started transaction and a copy of each finished one, so tests can check
// the order and count of the ledger's calls apart from its stored list.
class FinishedRecorder : public TransactionListener {
 public:
  std::vector<std::uint64_t> started;
  std::vector<Transaction> finished;
  void TransactionStarted(const Transaction& t) override { started.push_back(t.number); }
  void TransactionFinished(const Transaction& t) override { finished.push_back(t); }
};

// An engine on a fake clock with a ledger that hears it.
struct LedgerRig : EngineRig {
  // The ledger clock is built on the rig's fake clock, so the ledger's times move only when
  // Advance is called.
  testing::FakeLedgerClock ledgerClock{clock};
  TransactionLedger ledger{ledgerClock, &logClock};
  FinishedRecorder recorder;

  // The ledger is hooked to the engine, and the recorder to the ledger, before any line is sent,
  // so the first transaction is heard too.
  LedgerRig() {
    engine.SetLedger(&ledger);
    ledger.AddListener(&recorder);
  }

  // Queues the lines and lets the first go out after its pause.
  void StartRun(std::initializer_list<const char*> lines) {
    for (const char* line : lines) orders.AddOrder(line);
    engine.SendCurrentOrder();
    Advance(engine.delayTime);
    // Throws away the first line's written bytes, so a later TakeWritten or NextLine returns only
    // what came after it.
    TakeWritten();
  }
  // Lets `ms` pass, then the terminal sends `bytes`.
  void ReplyAfter(long ms, const std::string& bytes) {
    Advance(ms);
    engine.HandleReceived(bytes);
  }
  // The pause before the next line.
  std::vector<std::string> NextLine() {
    Advance(engine.delayTime);
    return TakeWritten();
  }
  // Uses at(), so a test asking for a transaction that was never recorded fails with an exception
  // instead of reading out of range.
  const Transaction& At(std::size_t index) const { return ledger.Transactions().at(index); }
};

// Builds a complete report reply. For example, Report("E", "ON") is "\r\n+E:ON\r\n\r\nOK\r\n\r\n",
// which is 17 bytes and is the bytesReceived the first test expects.
std::string Report(const std::string& name, const std::string& value) {
  return "\r\n+" + name + ":" + value + "\r\n\r\nOK\r\n\r\n";
}

// A bare acknowledgement, which the tests expect to end a line as Answered; kRefusal is expected
// to end it as Refused.
const std::string kDone = "\r\nOK\r\n\r\n";
const std::string kRefusal = "\r\n+ERR:3\r\n\r\n";

TEST(TransactionLedger, ARunWithARefusedLinePairsEachLineWithItsReply) {
  LedgerRig rig;
  rig.StartRun({"AT+E?\r\n", "AT+WKMOD=BAD\r\n", "AT+H\r\n"});
  // The report comes in two pieces: the first byte after 30 ms, the whole after 50.
  rig.ReplyAfter(30, "\r\n+E:O");
  // The second piece comes 20 ms after the first, so firstByteMs stays at 30 while latencyMs is 30
  // + 20 = 50.
  rig.ReplyAfter(20, "N\r\n\r\nOK\r\n\r\n");
  ASSERT_EQ(rig.NextLine(), std::vector<std::string>{"AT+WKMOD=BAD\r\n"});
  rig.ReplyAfter(40, kRefusal);
  ASSERT_EQ(rig.NextLine(), std::vector<std::string>{"AT+H\r\n"});
  rig.ReplyAfter(7, kDone);
  EXPECT_FALSE(rig.engine.Running());

  ASSERT_EQ(rig.ledger.Transactions().size(), 3u);
  struct Expected {
    std::string line;
    TransactionOutcome outcome;
    std::int64_t firstByte, latency;
    std::size_t received;
    std::string report;
  } expected[] = {
      {"AT+E?\r\n", TransactionOutcome::Report, 30, 50, Report("E", "ON").size(), "E"},
      {"AT+WKMOD=BAD\r\n", TransactionOutcome::Refused, 40, 40, kRefusal.size(), ""},
      {"AT+H\r\n", TransactionOutcome::Answered, 7, 7, kDone.size(), ""},
  };
  // Starts below zero so that a first sentMs of 0 still passes the strictly-increasing check.
  std::int64_t sentBefore = -1;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].line);
    const Transaction& t = rig.At(i);
    EXPECT_EQ(t.number, i + 1);
    EXPECT_EQ(t.line, expected[i].line);
    EXPECT_FALSE(t.single);
    EXPECT_EQ(t.outcome, expected[i].outcome);
    EXPECT_EQ(t.firstByteMs, expected[i].firstByte);
    EXPECT_EQ(t.latencyMs, expected[i].latency);
    EXPECT_EQ(t.bytesSent, expected[i].line.size());
    EXPECT_EQ(t.bytesReceived, expected[i].received);
    EXPECT_EQ(t.report, expected[i].report);
    EXPECT_GT(t.sentMs, sentBefore);
    sentBefore = t.sentMs;
  }
  // Each line went out after its pause: the second 150 ms after the first was answered.
  EXPECT_EQ(rig.At(1).sentMs - rig.At(0).sentMs, 50 + rig.engine.delayTime);
  EXPECT_EQ(rig.recorder.started, (std::vector<std::uint64_t>{1, 2, 3}));
  ASSERT_EQ(rig.recorder.finished.size(), 3u);
  EXPECT_EQ(rig.recorder.finished[1].outcome, TransactionOutcome::Refused);
}

TEST(TransactionLedger, ASilentLineThatRecoversEndsAsRecoveredAndGoesAgainAsANewTransaction) {
  LedgerRig rig;
  rig.StartRun({"AT+SN?\r\n", "AT+E?\r\n"});
  // Silence for the reply timer's 5 s: "+++" at once, "a" after the terminal's "a".
  rig.Advance(5000);
  ASSERT_EQ(rig.TakeWritten(), std::vector<std::string>{"+++"});
  EXPECT_EQ(rig.At(0).outcome, TransactionOutcome::Pending);
  rig.ReplyAfter(100, "a");
  ASSERT_EQ(rig.TakeWritten(), std::vector<std::string>{"a"});
  rig.ReplyAfter(50, "+ok\r\n");
  ASSERT_EQ(rig.NextLine(), std::vector<std::string>{"AT+SN?\r\n"});
  rig.ReplyAfter(12, Report("SN", "42"));
  ASSERT_EQ(rig.NextLine(), std::vector<std::string>{"AT+E?\r\n"});
  rig.ReplyAfter(9, Report("E", "ON"));

  ASSERT_EQ(rig.ledger.Transactions().size(), 3u);
  const Transaction& silent = rig.At(0);
  EXPECT_EQ(silent.outcome, TransactionOutcome::Recovered);
  EXPECT_EQ(silent.firstByteMs, -1) << "the mode answers are no reply to the line";
  // Latency runs from the line's send through the 5000 ms of silence and both mode answers: 5000 +
  // 100 + 50 = 5150.
  EXPECT_EQ(silent.latencyMs, 5000 + 100 + 50);
  // The recovery bytes "+++" and "a" are counted against the silent line: 8 + 3 + 1 = 12 bytes.
  EXPECT_EQ(silent.bytesSent, std::string("AT+SN?\r\n+++a").size());
  EXPECT_EQ(silent.bytesReceived, std::string("a+ok\r\n").size());
  // After recovery the same line is sent again and gets a new number, so its 12 ms latency is not
  // merged into the silent one.
  EXPECT_EQ(rig.At(1).line, "AT+SN?\r\n");
  EXPECT_EQ(rig.At(1).outcome, TransactionOutcome::Report);
  EXPECT_EQ(rig.At(1).latencyMs, 12);
  EXPECT_EQ(rig.At(2).outcome, TransactionOutcome::Report);
}

TEST(TransactionLedger, ALineTheTerminalCannotBeBroughtBackForEndsAsNoReply) {
  struct Case {
    std::string name;
    std::function<void(LedgerRig&)> silence;
    std::int64_t latency;
  } cases[] = {
      {"\"+++\" unanswered", [](LedgerRig& rig) { rig.Advance(5000 + 5000); }, 10000},
      {"unanswered again after coming back",
       [](LedgerRig& rig) {
         rig.Advance(5000);
         rig.ReplyAfter(10, "a");
         rig.ReplyAfter(10, "+ok\r\n");
         // Recovery takes 5000 + 10 + 10 = 5020 ms, which ends the first transaction. The line
         // goes again after its pause and is silent for another 5 s, so the last transaction ends
         // as NoReply.
         rig.Advance(rig.engine.delayTime + 5000);
       },
       5020},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerRig rig;
    rig.StartRun({"AT+SN?\r\n", "AT+E?\r\n"});
    c.silence(rig);
    EXPECT_FALSE(rig.engine.Running());
    ASSERT_FALSE(rig.ledger.Transactions().empty());
    EXPECT_EQ(rig.At(0).latencyMs, c.latency);
    const Transaction& last = rig.ledger.Transactions().back();
    EXPECT_EQ(last.outcome, TransactionOutcome::NoReply);
    // Once the run is given up, no transaction may be left Pending.
    for (const auto& t : rig.ledger.Transactions()) EXPECT_TRUE(t.Finished()) << t.number;
  }
}

TEST(TransactionLedger, ALostPortEndsWhatIsAwaitedAsLost) {
  struct Case {
    std::string name;
    std::function<void(LedgerRig&)> lose;
    std::size_t transactions;
    TransactionOutcome lastOutcome;
  } cases[] = {
      // The session's lost port: the line is closed and the run given up.
      {"while a reply is awaited",
       [](LedgerRig& rig) {
         rig.Advance(80);
         rig.engine.HandleReceived("\r\n+WKMOD:N");
         rig.line.open = false;
         // No time passes between the partial report and the abort, so the lost transaction's
         // latency is the 80 ms counted up to then.
         rig.engine.AbortRun("<info_ComLost>");
       },
       2, TransactionOutcome::Lost},
      // The port went away during the pause: the next line is never sent.
      {"during the pause",
       [](LedgerRig& rig) {
         rig.ReplyAfter(80, Report("WKMOD", "NET"));
         rig.line.open = false;
         // The second line's report was already complete, so it stays Report. The third line is
         // never sent, so no third transaction exists.
         rig.Advance(rig.engine.delayTime);
       },
       2, TransactionOutcome::Report},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerRig rig;
    rig.StartRun({"AT+E?\r\n", "AT+WKMOD?\r\n", "AT+SN?\r\n"});
    rig.ReplyAfter(10, Report("E", "ON"));
    rig.NextLine();
    c.lose(rig);
    EXPECT_FALSE(rig.engine.Running());
    ASSERT_EQ(rig.ledger.Transactions().size(), c.transactions);
    const Transaction& last = rig.ledger.Transactions().back();
    EXPECT_EQ(last.line, "AT+WKMOD?\r\n");
    EXPECT_EQ(last.outcome, c.lastOutcome);
    EXPECT_EQ(last.latencyMs, 80);
    // Letting a minute pass proves that no timer left behind adds a transaction or changes the
    // count.
    rig.Advance(60000);
    EXPECT_EQ(rig.ledger.Transactions().size(), c.transactions);
  }
}

TEST(TransactionLedger, SingleCommandsAndTypedLinesAreTransactionsOfTheirOwn) {
  LedgerRig rig;
  rig.engine.ActionButtonClick(kTagCSQ);
  rig.engine.SendBytes("at+sn?\r\n");
  rig.engine.SendBytes("hello");  // no command line: nothing awaited, no transaction
  rig.ReplyAfter(20, Report("CSQ", "23,99"));
  // The typed line went out at 0 ms next to the CSQ ask, and each reply is matched to its own line
  // in order. The refusal arrives 20 + 5 = 25 ms after the typed line was sent.
  rig.ReplyAfter(5, kRefusal);
  rig.engine.ActionButtonClick(kTagCLEAR);
  // CLEAR goes out at 25 ms and gets no reply, so it ends as NoReply after the full 5000 ms wait.
  rig.Advance(5000);

  ASSERT_EQ(rig.ledger.Transactions().size(), 3u);
  EXPECT_EQ(rig.At(0).line, "AT+CSQ\r\n");
  EXPECT_TRUE(rig.At(0).single);
  EXPECT_EQ(rig.At(0).outcome, TransactionOutcome::Report);
  EXPECT_EQ(rig.At(0).report, "CSQ");
  EXPECT_EQ(rig.At(0).latencyMs, 20);
  EXPECT_EQ(rig.At(1).line, "at+sn?\r\n");
  EXPECT_EQ(rig.At(1).outcome, TransactionOutcome::Refused);
  EXPECT_EQ(rig.At(1).latencyMs, 25);
  EXPECT_EQ(rig.At(1).firstByteMs, 25);
  EXPECT_EQ(rig.At(2).line, "AT+CLEAR\r\n");
  EXPECT_EQ(rig.At(2).outcome, TransactionOutcome::NoReply);
  EXPECT_EQ(rig.At(2).latencyMs, 5000);
}

TEST(TransactionLedger, SwitchedOffItRecordsNothingAndTheRunGoesAsBefore) {
  LedgerRig rig;
  rig.StartRun({"AT+E?\r\n", "AT+SN?\r\n"});
  // Switching the ledger off while a line is awaited ends that transaction as Lost at once. Later
  // lines are not recorded, but the engine still runs them and stores their values.
  rig.ledger.SetEnabled(false);
  // The line awaited when it was switched off is lost to it.
  ASSERT_EQ(rig.ledger.Transactions().size(), 1u);
  EXPECT_EQ(rig.At(0).outcome, TransactionOutcome::Lost);
  rig.ReplyAfter(10, Report("E", "ON"));
  ASSERT_EQ(rig.NextLine(), std::vector<std::string>{"AT+SN?\r\n"});
  rig.ReplyAfter(10, Report("SN", "1"));
  EXPECT_FALSE(rig.engine.Running());
  EXPECT_EQ(rig.values.Value("SN"), "1");
  EXPECT_EQ(rig.ledger.Transactions().size(), 1u);
}

TEST(TransactionLedger, KeepsTheNewestWithinItsCapacity) {
  LedgerRig rig;
  // With a capacity of 2, the oldest transaction is dropped. Numbers keep counting up (2 and 3)
  // and are never reused.
  rig.ledger.SetCapacity(2);
  rig.StartRun({"AT+E?\r\n", "AT+SN?\r\n", "AT+ID?\r\n"});
  rig.ReplyAfter(1, Report("E", "ON"));
  rig.NextLine();
  rig.ReplyAfter(1, Report("SN", "1"));
  rig.NextLine();
  rig.ReplyAfter(1, Report("ID", "2"));
  ASSERT_EQ(rig.ledger.Transactions().size(), 2u);
  EXPECT_EQ(rig.At(0).number, 2u);
  EXPECT_EQ(rig.At(1).number, 3u);
  EXPECT_EQ(rig.At(1).outcome, TransactionOutcome::Report);
}

// Only the number, line, latency and outcome are set. Every other field keeps its default, which
// the JSON test relies on for the "run" kind.
Transaction Finished(std::uint64_t number, std::int64_t latency, TransactionOutcome outcome) {
  Transaction t;
  t.number = number;
  t.line = "AT+N" + std::to_string(number) + "?\r\n";
  t.latencyMs = latency;
  t.outcome = outcome;
  return t;
}

// Nearest rank takes the ceil(p × n)-th smallest value. For {40, 10, 30, 20}, sorted as 10, 20,
// 30, 40, p50 is rank 2 (20) and p95 is rank ceil(3.8) = 4 (40).
TEST(LatencySummary, NearestRankPercentilesAndTheSlowest) {
  struct Case {
    std::vector<std::int64_t> latencies;
    std::int64_t p50, p95;
    std::uint64_t slowest;
  } cases[] = {
      {{40, 10, 30, 20}, 20, 40, 1},
      {{7}, 7, 7, 1},
      {{5, 5, 9, 9}, 5, 9, 3},  // the first of the longest
  };
  for (const auto& c : cases) {
    std::vector<Transaction> transactions;
    for (std::size_t i = 0; i < c.latencies.size(); ++i)
      transactions.push_back(Finished(i + 1, c.latencies[i], TransactionOutcome::Answered));
    const LatencySummary summary = SummarizeLatency(transactions);
    EXPECT_EQ(summary.count, c.latencies.size());
    EXPECT_EQ(summary.p50Ms, c.p50);
    EXPECT_EQ(summary.p95Ms, c.p95);
    ASSERT_TRUE(summary.slowest);
    EXPECT_EQ(summary.slowest->number, c.slowest);
  }
  // 100 values 1..100: p50 is 50, p95 is 95; pending ones do not count, failed ones are counted.
  std::vector<Transaction> hundred;
  for (int i = 1; i <= 100; ++i)
    hundred.push_back(Finished(i, i, i % 10 == 0 ? TransactionOutcome::NoReply : TransactionOutcome::Report));
  // The Pending transaction's huge latency would become the slowest if it were counted; the
  // summary must leave it out.
  hundred.push_back(Finished(101, 100000, TransactionOutcome::Pending));
  const LatencySummary summary = SummarizeLatency(hundred);
  EXPECT_EQ(summary.count, 100u);
  EXPECT_EQ(summary.failed, 10u);
  EXPECT_EQ(summary.p50Ms, 50);
  EXPECT_EQ(summary.p95Ms, 95);
  EXPECT_EQ(summary.slowest->number, 100u);

  // With no transactions there are no percentiles to give, so p50 reads -1 and there is no
  // slowest.
  const LatencySummary none = SummarizeLatency({});
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.p50Ms, -1);
  EXPECT_FALSE(none.slowest);
}

// RFC 4180 rows back into fields.
std::vector<std::vector<std::string>> ParseCsv(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      // Inside quotes, a doubled quote is one literal quote, and a single quote closes the field.
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else {
      field += c;
    }
  }
  EXPECT_FALSE(quoted) << "a quote left open";
  // Every row, the last one included, must end with CRLF, or these checks fail.
  EXPECT_TRUE(field.empty() && row.empty()) << "the last row has no line end";
  return rows;
}

TEST(TransactionExport, TheCsvReadsBackAsATableWithChineseAsUtf8) {
  LedgerRig rig;
  // The text holds a comma and quotes, so the CSV writer has to quote and escape it for the row to
  // read back as one field.
  const std::string chinese = "AT+STMSG=你好,\"终端\"";
  rig.StartRun({"AT+E?\r\n"});
  rig.ReplyAfter(10, Report("E", "ON"));
  rig.engine.SendBytes(Utf8ToGbk(chinese) + "\r\n");
  rig.ReplyAfter(30, kRefusal);
  // This line never gets a reply, so its row stays pending.
  rig.engine.SendBytes("AT+SN?\r\n");
  const std::string csv = TransactionsCsv(rig.ledger);

  const auto rows = ParseCsv(csv);
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::string> header = {"number",  "time",       "sent_ms",        "command",
                                           "outcome", "first_byte_ms", "latency_ms",  "bytes_sent",
                                           "bytes_received", "report", "kind"};
  EXPECT_EQ(rows[0], header);
  for (const auto& row : rows) EXPECT_EQ(row.size(), header.size());
  EXPECT_EQ(rows[1][3], "AT+E?");
  EXPECT_EQ(rows[1][4], "report");
  EXPECT_EQ(rows[1][6], "10");
  EXPECT_EQ(rows[1][9], "E");
  EXPECT_EQ(rows[1][10], "run");
  EXPECT_EQ(rows[2][3], chinese);
  EXPECT_EQ(rows[2][4], "refused");
  EXPECT_EQ(rows[2][6], "30");
  // bytes_sent counts the GBK bytes actually written plus the CRLF, while the command column shows
  // UTF-8 with the line end removed.
  EXPECT_EQ(rows[2][7], std::to_string(Utf8ToGbk(chinese).size() + 2));
  EXPECT_EQ(rows[2][10], "single");
  // Still awaited: no times yet.
  EXPECT_EQ(rows[3][4], "pending");
  EXPECT_EQ(rows[3][5], "");
  EXPECT_EQ(rows[3][6], "");
  // The time column comes from the log clock handed to the ledger, not from the millisecond fake
  // clock.
  EXPECT_EQ(rows[3][1], "14:03:27");
}

TEST(TransactionExport, OneJsonObjectPerTransactionWithTextsEscaped) {
  Transaction t = Finished(7, 42, TransactionOutcome::Report);
  // The line holds a quote, a backslash and a CRLF in GBK. The JSON shows it as UTF-8 with the
  // quote and backslash escaped and the line end removed.
  t.line = Utf8ToGbk("AT+STMSG=\"终端\"\\\r\n");
  t.clock = {9, 5, 3};
  t.sentMs = 1200;
  t.firstByteMs = 11;
  t.bytesSent = 21;
  t.bytesReceived = 30;
  t.report = "STMSG";
  // When a port is given, it becomes the first key. The clock {9, 5, 3} is written zero-padded as
  // "09:05:03".
  EXPECT_EQ(TransactionJson(t, "/dev/ttyUSB0"),
            "{\"port\":\"/dev/ttyUSB0\",\"number\":7,\"time\":\"09:05:03\",\"sent_ms\":1200,"
            "\"command\":\"AT+STMSG=\\\"终端\\\"\\\\\",\"outcome\":\"report\",\"first_byte_ms\":11,"
            "\"latency_ms\":42,\"bytes_sent\":21,\"bytes_received\":30,\"report\":\"STMSG\",\"kind\":\"run\"}");
  t.firstByteMs = -1;
  t.outcome = TransactionOutcome::NoReply;
  const std::string json = TransactionJson(t);
  // Without a port, the object starts directly with "number".
  EXPECT_EQ(json.rfind("{\"number\":7,", 0), 0u);
  // A firstByteMs of -1 is written as JSON null rather than as a number.
  EXPECT_NE(json.find("\"first_byte_ms\":null,"), std::string::npos);
  EXPECT_NE(json.find("\"outcome\":\"no-reply\""), std::string::npos);
}

}  // namespace
}  // namespace t418
