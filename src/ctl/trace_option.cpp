/*
 * Gives the run one trace, kept in a shared static record of the path taken from the command line,
 * the output stream and a failure flag. AddTraceOption binds --trace to that path and routes each
 * session's finished transactions to TraceTransaction. OpenTrace must run after parsing and before
 * any port opens. Each transaction then becomes one flushed JSON line.
 */
#include "ctl/trace_option.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "ctl/console_view.h"
#include "session/transaction_export.h"

namespace t418::ctl {
namespace {

struct Trace {
  std::string path;  // as the command line named it
  std::ofstream file;
  bool failed = false;
};

// The record is created on first call, so the option, the opener and the writer share it whatever
// order they run in.
Trace& TheTrace() {
  static Trace trace;
  return trace;
}

}  // namespace

void AddTraceOption(CLI::App& command, LineOptions& line) {
  command.add_option("--trace", TheTrace().path,
                     "Write every command line sent and the terminal's reply to this file (replaced), one JSON\n"
                     "object a line as each ends: port, number, time, command, outcome (answered, report, refused,\n"
                     "no-reply, recovered, lost), first_byte_ms, latency_ms, bytes each way. A file that cannot be\n"
                     "written is exit 13 before any port is opened")
      ->type_name("FILE.jsonl");
  // Set even without --trace: TraceTransaction then returns at once because no file is open.
  line.onTransaction = TraceTransaction;
}

ExitCode OpenTrace() {
  Trace& trace = TheTrace();
  if (trace.path.empty()) return kExitOk;
  // Cleared so a stale errno is not reported; when the stream sets none, the fallback text is
  // used.
  errno = 0;
  trace.file.open(trace.path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (trace.file.is_open()) return kExitOk;
  Print(stderr, "t418ctl: cannot write the trace %s: %s\n", trace.path.c_str(),
        errno ? std::strerror(errno) : "cannot open");
  return kExitBadConfigFile;
}

void TraceTransaction(const std::string& port, const Transaction& transaction) {
  Trace& trace = TheTrace();
  // After the first failed write nothing more is written, so the failure is noted only once.
  if (!trace.file.is_open() || trace.failed) return;
  errno = 0;
  trace.file << TransactionJson(transaction, port) << '\n';
  // Flushing each line keeps the trace complete up to the last transaction if the run stops, and
  // brings a write error to light now.
  trace.file.flush();
  if (trace.file) return;
  trace.failed = true;
  NoteLogFailed(trace.path, errno ? std::strerror(errno) : "write error");
}

}  // namespace t418::ctl
