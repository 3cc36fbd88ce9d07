#pragma once
// t418ctl watch: the terminal's signal strength, one line per sample, for an
// installer aligning an antenna (or CSV rows for a file).
#include <cstdint>
#include <string>

#include "ctl/exit_codes.h"
#include "session/headless_session.h"
#include "session/signal_watch.h"

namespace t418::ctl {

struct WatchOptions {
  int intervalS = SignalWatch::kDefaultIntervalS;  // 1–60
  int count = 0;                                   // samples before the end; 0: until Ctrl-C
  bool csv = false;                                // CSV rows with a header instead of lines
};

// Asks for the signal strength every interval while the port is open and
// prints each sample. Ends after count samples (exit 0), on Ctrl-C (130, with
// the samples' minimum and maximum on standard error), when the terminal
// answered two asks in a row with no CSQ report (4: nothing more is sent to a
// terminal in data mode), when the port goes away (8) or cannot be opened (5,
// 6, 7 or 1).
ExitCode WatchSignal(const std::string& folder, const std::string& port, const WatchOptions& watch,
                     const LineOptions& options);

// The CSV header and one sample as a row: local time, RSSI, dBm (empty for
// 99) and the quality word.
std::string SignalCsvHeader();
std::string SignalCsvRow(const SignalSample& sample, const std::string& quality);
// One sample for a terminal screen: local time, RSSI, dBm, the quality word
// and a bar as long as the RSSI (none for 99).
std::string SignalScreenLine(const SignalSample& sample, const std::string& quality);

}  // namespace t418::ctl
