/*
 * Runs a production station: it watches for serial ports and gives each newly present port a
 * terminal job on one shared poll loop, until a signal stops it. RunStation checks the
 * configuration and firmware files, the report and the log folder, and prepares the recorder
 * before building a Station. Station takes port changes from a first listing, then from a
 * PortFeed, and aborts the job of a port that vanishes. When a job finishes, it records the
 * result, prints one line, appends a JSON line to the report and adds the command latencies to a
 * station-wide tally. Running jobs are keyed by port; a finished job is moved aside and freed
 * later.
 */
#include "ctl/station.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "ctl/file_checks.h"
#include "ctl/console_view.h"
#include "ctl/loop_signals.h"
#include "ctl/json_output.h"
#include "ctl/run_header.h"
#include "ctl/run_recorder.h"
#include "platform/calendar_time.h"
#include "production/port_feed.h"
#include "production/port_pattern.h"
#include "production/port_watcher.h"
#include "production/record_file.h"
#include "production/sha256.h"
#include "production/terminal_job.h"
#include "serial/port_list.h"
#include "serial/ports_folder.h"
#include "session/transaction_export.h"

namespace t418::ctl {
namespace {

namespace fs = std::filesystem;

// Formats a time_t as UTC text with the given strftime format, into a 40-byte buffer.
std::string UtcTime(std::time_t when, const char* format) {
  std::tm parts{};
  platform::UniversalTime(when, parts);
  char text[40];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

// The jobs of the station, one per port that is plugged in and not done.
class Station {
 public:
  // options, report and recorder are held by reference and must outlive the station.
  Station(const std::string& folder, const StationOptions& options, RecordFile& report, RunRecorder& recorder)
      : folder_(folder), options_(options), report_(report), recorder_(recorder), watcher_(options.match) {}

  // Always returns kExitInterrupted, after aborting the running jobs and printing the totals.
  ExitCode Run() {
    // The watches first, then the list: a port plugged in meanwhile is told by both, and taken once.
    PortWatchChoice choice = ChoosePortWatch(StationPortRequest(SimPortsFolder()));
    Print(stderr, "t418ctl: station: %s\n", choice.said.c_str());
    Print(stderr, "t418ctl: station: waiting for terminals%s%s (Ctrl+C ends)\n",
          options_.match.empty() ? "" : " on ", options_.match.c_str());
    const std::vector<std::string> listed = ListSerialPorts();
    // With skipPresent, ports already plugged in are only remembered and get no job; otherwise
    // each of them starts one now.
    if (options_.skipPresent)
      watcher_.TakeAsPresent(listed);
    else
      Handle(watcher_.Look(listed), listed);
    feed_ = std::make_unique<PortFeed>(
        loop_, std::move(choice), [] { return ListSerialPorts(); },
        [this](const std::vector<PortEvent>& events) { OnEvents(events); });
    feed_->Start(listed);
    // The condition never holds, so only a signal ends the loop; the ten-year limit just bounds
    // the wait.
    RunLoopUntil(loop_, [] { return false; }, std::chrono::hours(24 * 365 * 10));
    feed_.reset();
    // The port names are copied first and each is looked up again, because an abort may reach
    // Finished, which erases its entry from running_.
    std::vector<std::string> ports;
    for (const auto& [port, running] : running_) ports.push_back(port);
    for (const auto& port : ports)
      if (const auto it = running_.find(port); it != running_.end())
        it->second.job->Abort(JobFailure::Interrupted, "the station was stopped");
    // One last attempt at the waiting report records; any that still cannot be written get the
    // warning.
    if (!report_.Retry()) ReportLost();
    Print(stderr, "t418ctl: station stopped: %d terminals, %d failed\n", done_, failed_);
    const std::string where = slowestPort_.empty() ? "" : " on " + slowestPort_;
    Print(stderr, "t418ctl: station: command latency %s%s\n", LatencyText(latency_.Summary()).c_str(), where.c_str());
    if (recorder_.HasRecords()) Print(stderr, "t418ctl: %s\n", recorder_.Summary().c_str());
    return kExitInterrupted;
  }

 private:
  struct Running {
    std::unique_ptr<TerminalJob> job;
    std::time_t started = 0;
    std::chrono::system_clock::time_point startedAt{};
    std::string logFile;
    std::string slot;
  };

  // Vanished ports are handled before new ones.
  void Handle(const PortWatcher::Changes& changes, const std::vector<std::string>& listed) {
    for (const auto& port : changes.vanished) Vanished(port);
    for (const auto& port : changes.appeared) StartJob(port, listed);
  }

  // In the order things happened: a port pulled and plugged back ends its job, then gets a new one.
  void OnEvents(const std::vector<PortEvent>& events) {
    // The port list is fetched at most once per batch of events, and only when something asks for
    // it.
    std::vector<std::string> listed;
    bool haveList = false;
    const auto lister = [&] {
      if (!haveList) listed = ListSerialPorts();
      haveList = true;
      return listed;
    };
    for (const auto& change : FollowPortEvents(watcher_, events, lister)) {
      if (!change.appeared) {
        Vanished(change.port);
        continue;
      }
      // Called so that listed is filled for StartJob even when FollowPortEvents did not need the
      // list.
      lister();
      StartJob(change.port, listed);
    }
  }

  void Vanished(const std::string& port) {
    const auto it = running_.find(port);
    // A vanished port without a job is ignored; a running job ends as PortLost.
    if (it != running_.end()) it->second.job->Abort(JobFailure::PortLost, "the port vanished");
  }

  // The name of the port's files: its own, or from its path when another listed port has the same.
  static std::string FileNameOf(const std::string& port, std::vector<std::string> listed) {
    // listed is a copy, so the port can be added when it is missing. For listed {a, b} and port c,
    // names are made for {a, b, c} and the third one is returned.
    if (std::find(listed.begin(), listed.end(), port) == listed.end()) listed.push_back(port);
    const auto names = UniquePortFileNames(listed);
    return names[static_cast<std::size_t>(std::find(listed.begin(), listed.end(), port) - listed.begin())];
  }

  // Says loudly which records are not in the report.
  void ReportLost() {
    Print(stderr,
          "t418ctl: WARNING: cannot write the report %s (%s): %zu records not written yet; they are tried "
          "again with the next record\n",
          options_.reportFile.c_str(), report_.Error().c_str(), report_.Waiting().size());
  }

  void StartJob(const std::string& port, const std::vector<std::string>& listed) {
    JobPlan plan;
    plan.firmwareFile = options_.firmwareFile;
    plan.bootWaitSeconds = options_.bootWaitSeconds;
    plan.configFile = options_.configFile;
    LineOptions line = options_.line;
    const auto startedAt = std::chrono::system_clock::now();
    const std::time_t now = std::chrono::system_clock::to_time_t(startedAt);
    const std::string slot = recorder_.SlotOf(port);
    if (!line.logFile.empty()) {
      // The slot first, where the slots file names it: the logs of one place sort together.
      const std::string slotFile = recorder_.SlotFileName(port);
      // For example, a folder logs, slot file S1 and name ttyUSB0 give logs/S1-ttyUSB0-<UTC
      // stamp>.log, so each plug-in of a port gets its own log.
      line.logFile = (fs::path(options_.line.logFile) / ((slotFile.empty() ? "" : slotFile + "-") +
                                                         FileNameOf(port, listed) +
                                                         UtcTime(now, "-%Y%m%dT%H%M%SZ.log")))
                         .string();
    }
    if (slot.empty())
      Print(stderr, "t418ctl: %s: new terminal\n", port.c_str());
    else
      Print(stderr, "t418ctl: %s: new terminal in slot %s\n", port.c_str(), ForTerminal(slot).c_str());
    if (!options_.firmwareFile.empty())
      Print(stderr, "t418ctl: %s: restart it with its Reload key held once its identity is read\n",
            port.c_str());
    // The entry is filled before the job is built, so Finished can find the start time, slot and
    // log when the job calls back.
    Running& running = running_[port];
    running.started = now;
    running.startedAt = startedAt;
    running.logFile = line.logFile;
    running.slot = slot;
    running.job = std::make_unique<TerminalJob>(loop_, folder_, WithLogHeader(line, port), port, plan,
                                                [this, port](const JobResult& result) { Finished(port, result); });
    recorder_.Guard(*running.job, slot);
    // A log that cannot be written gets the job aborted as interrupted; Start is never called, so
    // the terminal is not worked on.
    if (running.job->Host().LogFileFailed()) {
      NoteLogFailed(line.logFile, running.job->Host().LogFileError());
      running.job->Abort(JobFailure::Interrupted, "cannot write the log file " + line.logFile);
      return;
    }
    running.job->Start();
  }

  // Also works when the port has no entry: the time is then now, the slot comes from the recorder
  // and the log is empty.
  void Finished(const std::string& port, const JobResult& result) {
    const auto it = running_.find(port);
    const std::time_t started = it == running_.end() ? std::time(nullptr) : it->second.started;
    const std::string time = UtcTime(started, "%Y-%m-%dT%H:%M:%SZ");
    const std::string slot = it == running_.end() ? recorder_.SlotOf(port) : it->second.slot;
    // The record first: the line on standard output says a terminal is done with.
    recorder_.Record(result, RunPlace{slot,
                                      it == running_.end() ? std::chrono::system_clock::now() : it->second.startedAt,
                                      it == running_.end() ? std::string() : it->second.logFile});
    ++done_;
    if (!result.Ok()) ++failed_;
    // Latency is tallied only while the job is still held.
    if (it != running_.end() && it->second.job) TallyLatency(port, it->second.job->Core().Ledger().Finished());
    const std::string id = ForTerminal(result.identity.ModemId());
    const std::string iccid = ForTerminal(result.identity.iccid);
    std::string refused;
    for (const auto& name : result.refusedNames) refused += (refused.empty() ? "" : ",") + ForTerminal(name);
    // The slot part shows only when slots exist, and "-" for a port without one.
    const std::string slotShown = recorder_.HasSlots() ? "  slot " + (slot.empty() ? "-" : ForTerminal(slot)) : "";
    // The attempt count shows only when records are kept and the count is above zero.
    const std::string attempt =
        recorder_.HasRecords() && recorder_.AttemptOf(port) > 0 ? "  attempt " + std::to_string(recorder_.AttemptOf(port)) : "";
    Print(stdout, "%s  %s%s  %s  %s  %s  %.1f s  refused: %s%s\n", time.c_str(), port.c_str(), slotShown.c_str(),
          id.empty() ? "-" : id.c_str(),
          iccid.empty() ? "-" : iccid.c_str(), ForTerminal(ResultText(result)).c_str(),
          static_cast<double>(result.duration.count()) / 1000.0, refused.empty() ? "-" : refused.c_str(),
          attempt.c_str());
    // Flushed after every line, so a reader of standard output sees each terminal as soon as it is
    // done.
    std::fflush(stdout);
    if (it != running_.end() && it->second.job && it->second.job->Host().LogFileFailed())
      NoteLogFailed(it->second.logFile, it->second.job->Host().LogFileError());
    if (report_.IsOpen()) {
      nlohmann::json record = JobRecordJson(result);
      record["time"] = time;
      recorder_.AddJsonFields(record, port, slot);
      // When the append fails, the warning gives how many records are still waiting.
      if (!report_.Append(JsonLine(record))) ReportLost();
    }
    // The job goes once its own call is over; the port stays known until it vanishes.
    if (it != running_.end()) {
      retired_.push_back(std::move(it->second.job));
      loop_.RunLater([this] { retired_.clear(); });
      running_.erase(it);
    }
  }

  // The terminal's command latencies into the station's, and whose command was the slowest.
  void TallyLatency(const std::string& port, const std::vector<Transaction>& transactions) {
    // slowestMs_ starts at -1, so the first job that has a slowest command sets it, even at 0 ms.
    latency_.Add(transactions);
    const LatencySummary job = SummarizeLatency(transactions);
    if (job.slowest && job.slowest->latencyMs > slowestMs_) {
      slowestMs_ = job.slowest->latencyMs;
      slowestPort_ = port;
    }
  }

  std::string folder_;
  // A reference, like report_ and recorder_, to objects owned by RunStation's frame.
  const StationOptions& options_;
  RecordFile& report_;
  RunRecorder& recorder_;
  PollLoop loop_;
  PortWatcher watcher_;
  std::unique_ptr<PortFeed> feed_;
  // Ordered by port name, with at most one entry per port.
  std::map<std::string, Running> running_;
  // A job cannot be destroyed inside its own finish callback, so it waits here until the queued
  // RunLater clears the list.
  std::vector<std::unique_ptr<TerminalJob>> retired_;  // finished, gone once their call is over
  int done_ = 0;
  int failed_ = 0;
  LatencyTally latency_;
  std::int64_t slowestMs_ = -1;
  std::string slowestPort_;
};

}  // namespace

// The checks run in order: inputs, outputs, readable inputs, log folder, report, recorder. The
// first failing check returns its own exit code.
ExitCode RunStation(const std::string& folder, const StationOptions& options) {
  if (const ExitCode checked = CheckInputFile(options.configFile, "configuration file", kExitBadConfigFile);
      checked != kExitOk)
    return checked;
  if (!options.firmwareFile.empty()) {
    if (const ExitCode checked = CheckInputFile(options.firmwareFile, "firmware file", kExitNoFile); checked != kExitOk)
      return checked;
  }
  if (const ExitCode checked =
          CheckOutputs({{"--report", options.reportFile}}, {options.configFile, options.firmwareFile});
      checked != kExitOk)
    return checked;
  // Hashing the whole file proves that it can be read; the hash itself is not used here.
  if (!FileSha256Hex(options.configFile)) {
    Print(stderr, "t418ctl: cannot read the configuration file %s\n", options.configFile.c_str());
    return kExitBadConfigFile;
  }
  if (!options.firmwareFile.empty() && !FileSha256Hex(options.firmwareFile)) {
    Print(stderr, "t418ctl: cannot read the firmware file %s\n", options.firmwareFile.c_str());
    return kExitNoFile;
  }
  if (!options.line.logFile.empty()) {
    std::error_code ec;
    fs::create_directories(options.line.logFile, ec);
    // Only whether the path is a directory decides; an error from creating it is not reported by
    // itself.
    if (!fs::is_directory(options.line.logFile, ec)) {
      Print(stderr, "t418ctl: cannot make the log folder %s\n", options.line.logFile.c_str());
      return kExitFailed;
    }
  }
  RecordFile report;
  if (!options.reportFile.empty() && !report.Open(options.reportFile)) {
    Print(stderr, "t418ctl: cannot write the report %s: %s\n", options.reportFile.c_str(),
          report.Error().c_str());
    return kExitBadConfigFile;
  }
  ExitCode prepared = kExitOk;
  // When Prepare returns null, prepared holds the exit code to return.
  const std::unique_ptr<RunRecorder> recorder = RunRecorder::Prepare(options.records, prepared);
  if (recorder == nullptr) return prepared;
  if (recorder->HasRecords())
    Print(stderr, "t418ctl: station: each terminal is claimed and recorded in the records database\n");
  // The station lives in this frame, alongside the report and recorder it refers to.
  Station station(folder, options, report, *recorder);
  return station.Run();
}

}  // namespace t418::ctl
