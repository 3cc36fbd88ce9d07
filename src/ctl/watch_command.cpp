/*
 * Watches a terminal's signal strength: within a headless session it opens the port, lets a
 * SignalWatch ask at the chosen interval, and prints each sample as a screen line or a CSV row,
 * flushed at once for pipes. The loop runs in one-hour slices until a predicate sees the count
 * reached, the port lost or the watch halted, or Ctrl-C interrupts. New bad reports are echoed
 * from that predicate. The exit code is chosen in that order: interrupt, halt, lost port, then
 * success.
 */
#include "ctl/watch_command.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "ctl/console_view.h"
#include "ctl/loop_signals.h"
#include "ctl/single_port_job.h"
#include "loop/poll_loop.h"
#include "platform/calendar_time.h"
#include "session/signal_rules.h"

namespace t418::ctl {
namespace {

// The sample's local time in the given strftime form ("" when the system cannot tell).
std::string LocalStamp(std::int64_t atMs, const char* format) {
  std::tm local{};
  // Milliseconds become whole seconds, so 5250 ms stamps as 5 s. strftime gives 0 when the text
  // overflows 32 bytes, and an empty string follows.
  if (!platform::LocalTime(static_cast<std::time_t>(atMs / 1000), local)) return {};
  char text[32];
  return std::strftime(text, sizeof text, format, &local) ? std::string(text) : std::string();
}

// Pads on the right only; a longer text is kept whole and widens its column.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string SignalCsvHeader() { return "time,rssi,dbm,quality"; }

std::string SignalCsvRow(const SignalSample& sample, const std::string& quality) {
  const auto dbm = RssiToDbm(sample.rssi);
  return LocalStamp(sample.atMs, "%Y-%m-%d %H:%M:%S") + "," + std::to_string(sample.rssi) + "," +
         (dbm ? std::to_string(*dbm) : std::string()) + "," + quality;
}

std::string SignalScreenLine(const SignalSample& sample, const std::string& quality) {
  const auto dbm = RssiToDbm(sample.rssi);
  std::string line = LocalStamp(sample.atMs, "%H:%M:%S") + "  RSSI " + Padded(std::to_string(sample.rssi), 3) +
                     Padded(dbm ? std::to_string(*dbm) + " dBm" : std::string("-"), 9) + Padded(quality, 10);
  // The bar has RSSI plus one marks, so RSSI 0 still shows one and 15 shows 16; it is left out
  // when no dBm value exists.
  if (dbm) line += std::string(static_cast<std::size_t>(sample.rssi) + 1, '#');
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

namespace {

ExitCode Watch(HeadlessSession& headless, PollLoop& loop, const ConsoleView& view, const std::string& port,
               const WatchOptions& options) {
  // A log that cannot be written ends the run before the port is opened, so nothing is sent.
  if (headless.LogFileFailed()) return kExitBadConfigFile;
  if (!headless.OpenPort(port)) return PrintOpenFailure(headless.Core().LastOpenFailure(), port);
  Session& session = headless.Core();
  SessionSignalSource source(session);
  SignalWatch watch(source, loop);
  watch.SetIntervalSeconds(options.intervalS);

  int samples = 0;
  if (options.csv) Print(stdout, "%s\n", SignalCsvHeader().c_str());
  std::fflush(stdout);
  watch.OnSample = [&](const SignalSample& sample) {
    const std::string quality = ForTerminal(session.Lang().LangText(QualityTextName(QualityOf(sample.rssi))));
    const std::string line = options.csv ? SignalCsvRow(sample, quality) : SignalScreenLine(sample, quality);
    Print(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    ++samples;
  };
  // The warning is printed only when the bad-report count changes, so each new count is shown once
  // with the latest warning text.
  int badShown = 0;
  auto done = [&] {
    if (watch.BadReports() != badShown) {
      badShown = watch.BadReports();
      Print(stderr, "t418ctl: %s\n", ForTerminal(headless.LastWarning()).c_str());
    }
    return (options.count > 0 && samples >= options.count) || view.PortLost() || watch.Halted();
  };
  watch.Start();
  // RunLoopUntil gives false after an hour without an end, and the loop goes on unless Ctrl-C was
  // pressed.
  while (!RunLoopUntil(loop, done, std::chrono::hours(1)) && !loop.Interrupted()) {
  }

  // Both are empty when no sample came, which chooses the shorter message.
  const auto low = watch.History().Min();
  const auto high = watch.History().Max();
  if (loop.Interrupted()) {
    session.StopRun();
    if (low && high)
      Print(stderr, "t418ctl: interrupted after %d samples (RSSI %d to %d), the port is closed\n", samples, *low,
            *high);
    else
      Print(stderr, "t418ctl: interrupted after %d samples, the port is closed\n", samples);
    return kExitInterrupted;
  }
  if (watch.Halted()) {
    // Asking on would send "AT+CSQ" through a terminal in data mode to its far end.
    Print(stderr, "t418ctl: %s: %s\n", port.c_str(), ForTerminal(session.Lang().LangText("info_SignalHalted")).c_str());
    Print(stderr,
          "t418ctl: check the baud rate and the power; 't418ctl read %s' brings a terminal in data mode "
          "into command mode; then watch again\n",
          port.c_str());
    return kExitNoReply;
  }
  if (view.PortLost()) {
    Print(stderr, "t418ctl: the port %s went away after %d samples\n", port.c_str(), samples);
    return kExitPortLost;
  }
  return kExitOk;
}

}  // namespace

ExitCode WatchSignal(const std::string& folder, const std::string& port, const WatchOptions& watch,
                     const LineOptions& options) {
  return RunHeadless(folder, options, [&](HeadlessSession& headless, PollLoop& loop, const ConsoleView& view) {
    return Watch(headless, loop, view, port, watch);
  });
}

}  // namespace t418::ctl
