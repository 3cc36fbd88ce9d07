#pragma once
// --trace FILE.jsonl: every command line a run sends, paired with the
// terminal's reply, one JSON object a line (session/transaction_export.h,
// with the port), written and flushed as each transaction ends. Any command
// that opens a port takes it with AddTraceOption; main opens the file with
// OpenTrace before any port is opened.
#include <string>

#include "ctl/exit_codes.h"
#include "session/headless_session.h"

namespace CLI {
class App;
}

namespace t418::ctl {

// Adds --trace to the command; the sessions made with `line` write to the trace.
void AddTraceOption(CLI::App& command, LineOptions& line);

// Opens the trace file the command line named (replacing it), if any: kExitOk,
// or a message on standard error and kExitBadConfigFile when it cannot be opened.
ExitCode OpenTrace();

// A transaction as one line of the open trace (nothing without one). A write
// that fails is said once and counts as a log that could not be written.
void TraceTransaction(const std::string& port, const Transaction& transaction);

}  // namespace t418::ctl
