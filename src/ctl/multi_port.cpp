/*
 * Runs one terminal job per matching port, all on one shared poll loop, then reports every port's
 * outcome. RunOnPorts expands the port argument and makes the log and output folders. It builds
 * every job with its own copy of the line options and log path, and starts none of them unless
 * every log opened. Once the loop ends, every job gets an interrupted Abort and its result is
 * collected. A successful job's configuration is saved when an output folder is given, and the
 * recorder, when present, records each port. The results go out as one JSON document, or as
 * difference lines followed by the table from ResultTable.
 */
#include "ctl/multi_port.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "ctl/file_checks.h"
#include "ctl/console_view.h"
#include "ctl/loop_signals.h"
#include "ctl/json_output.h"
#include "ctl/run_header.h"
#include "ctl/run_recorder.h"
#include "ctl/text_table.h"
#include "production/port_pattern.h"
#include "serial/port_list.h"

namespace t418::ctl {
namespace {

namespace fs = std::filesystem;

// Milliseconds as seconds with one decimal; for example 1234 ms gives 1.234, printed as "1.2 s".
std::string Seconds(std::chrono::milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

// Joins the refused names with commas, each made printable by ForTerminal; an empty list shows as
// "-".
std::string Refused(const JobResult& result) {
  if (result.refusedNames.empty()) return "-";
  std::string text;
  for (const auto& name : result.refusedNames) text += (text.empty() ? "" : ",") + ForTerminal(name);
  return text;
}

// For example a p50 of 40 and a p95 of 180 give "40/180 ms"; a summary that counted no commands
// gives "-".
std::string Percentiles(const LatencySummary& summary) {
  if (summary.count == 0) return "-";
  return std::to_string(summary.p50Ms) + "/" + std::to_string(summary.p95Ms) + " ms";
}

// The slowest command's text and its latency in ms, or "-" when the summary holds no slowest
// command.
std::string Slowest(const LatencySummary& summary) {
  if (!summary.slowest) return "-";
  return CommandText(*summary.slowest) + " " + std::to_string(summary.slowest->latencyMs) + " ms";
}

// Creates the folder and any missing parents, then checks that the path is a directory, so a
// folder that already exists passes. When no error code was set but the path is still no
// directory, the message says "not a folder"; what names the folder in the message.
bool MakeFolder(const std::string& folder, const char* what) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec && fs::is_directory(folder, ec)) return true;
  Print(stderr, "t418ctl: cannot make the %s folder %s: %s\n", what, folder.c_str(),
        ec ? ec.message().c_str() : "not a folder");
  return false;
}

}  // namespace

// Outside a diff, or for any other failure, the text is the shared ResultText made printable.
std::string TableResultText(const JobResult& result, bool diff) {
  // A diff that finds differences did its work: the terminal differs, it did not fail.
  if (diff && result.failure == JobFailure::Differences)
    return "differs (" + std::to_string(result.differences.size()) + " settings)";
  return ForTerminal(ResultText(result));
}

// Builds rows of strings for TextTable; each optional column is inserted into the header and into
// every row at the same place, so the cells stay under their headings.
std::string ResultTable(const std::vector<JobResult>& results, bool diff, const std::vector<std::string>* slots,
                        const std::vector<LatencySummary>* latencies) {
  std::vector<std::vector<std::string>> rows = {{"PORT", "IMEI/MEID", "ICCID", "RESULT", "TIME", "REFUSED"}};
  // The latency columns go just before REFUSED, which stays last: PORT, IMEI/MEID, ICCID, RESULT,
  // TIME, P50/P95, SLOWEST, REFUSED.
  if (latencies != nullptr) rows.front().insert(rows.front().end() - 1, {"P50/P95", "SLOWEST"});
  // SLOT is inserted after the latency columns and goes right after PORT, so positions counted
  // from either end stay consistent for the row inserts below.
  if (slots != nullptr) rows.front().insert(rows.front().begin() + 1, "SLOT");
  for (std::size_t i = 0; i < results.size(); ++i) {
    const JobResult& result = results[i];
    const std::string id = ForTerminal(result.identity.ModemId());
    const std::string iccid = ForTerminal(result.identity.iccid);
    rows.push_back({result.port, id.empty() ? "-" : id, iccid.empty() ? "-" : iccid,
                    TableResultText(result, diff), Seconds(result.duration), Refused(result)});
    if (latencies != nullptr) {
      // When there are fewer latencies than results, the extra ports get a default-constructed
      // summary.
      const LatencySummary summary = i < latencies->size() ? (*latencies)[i] : LatencySummary{};
      rows.back().insert(rows.back().end() - 1, {Percentiles(summary), Slowest(summary)});
    }
    if (slots != nullptr) {
      // A missing or empty slot shows as "-".
      const std::string slot = i < slots->size() ? ForTerminal((*slots)[i]) : "";
      rows.back().insert(rows.back().begin() + 1, slot.empty() ? "-" : slot);
    }
  }
  return TextTable(rows);
}

ExitCode RunOnPorts(const std::string& folder, const MultiPortRun& run) {
  // The argument is matched against the serial ports listed now; when nothing matches, the run
  // ends before any folder is made.
  const std::vector<std::string> ports = ExpandPorts(run.argument, ListSerialPorts());
  if (ports.empty()) {
    Print(stderr, "t418ctl: no port matches %s\n", run.argument.c_str());
    return kExitNoSuchPort;
  }
  // Here line.logFile names a folder, not a file; it is made before any job, so each job's log
  // path below can be created in it.
  if (!run.line.logFile.empty() && !MakeFolder(run.line.logFile, "log")) return kExitFailed;
  if (!run.outputFolder.empty() && !MakeFolder(run.outputFolder, "output")) return kExitFailed;
  if (run.command == MultiCommand::Upgrade)
    Print(stderr,
          "t418ctl: restart each terminal with its Reload key held (power it off, hold Reload, power it on);\n"
          "t418ctl: waiting up to %d s for their boot loaders\n",
          run.plan.bootWaitSeconds);

  const bool diff = run.command == MultiCommand::Diff;
  // One file name per port, computed over the whole list and index-aligned with ports; the log and
  // output files both use it.
  const std::vector<std::string> fileNames = UniquePortFileNames(ports);
  PollLoop loop;
  std::vector<std::unique_ptr<TerminalJob>> jobs;
  std::vector<std::string> logFiles;
  std::vector<std::string> slots;
  RunRecorder* const recorder = run.recorder;
  const auto startedAt = std::chrono::system_clock::now();
  for (std::size_t i = 0; i < ports.size(); ++i) {
    LineOptions line = run.line;
    slots.push_back(recorder != nullptr ? recorder->SlotOf(ports[i]) : "");
    const std::string slotFile = recorder != nullptr ? recorder->SlotFileName(ports[i]) : "";
    // For example, a folder logs, slot file A3 and name ttyUSB0 give logs/A3-ttyUSB0.log; with no
    // slot file the path is logs/ttyUSB0.log.
    if (!line.logFile.empty())
      line.logFile =
          (fs::path(run.line.logFile) / ((slotFile.empty() ? "" : slotFile + "-") + fileNames[i] + ".log")).string();
    // logFiles stays index-aligned with jobs, and even an empty path is pushed so that logFiles[i]
    // belongs to jobs[i].
    logFiles.push_back(line.logFile);
    jobs.push_back(std::make_unique<TerminalJob>(
        loop, folder, WithLogHeader(line, ports[i]), ports[i], run.plan, [diff](const JobResult& result) {
          Print(stderr, "t418ctl: %s: %s (%s)\n", result.port.c_str(), TableResultText(result, diff).c_str(),
                Seconds(result.duration).c_str());
        }));
    // The recorder guards the job before anything starts.
    if (recorder != nullptr) recorder->Guard(*jobs.back(), slots.back());
  }
  // Every log can be written, or no port is opened.
  bool logsOk = true;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (jobs[i]->Host().LogFileFailed()) {
      NoteLogFailed(logFiles[i], jobs[i]->Host().LogFileError());
      logsOk = false;
    }
  // All the failing logs were noted above before this return, not only the first one.
  if (!logsOk) return kExitBadConfigFile;
  for (auto& job : jobs) job->Start();
  // The loop stops once every job reports Finished, or when a signal interrupts it; the one-year
  // limit only bounds the wait.
  RunLoopUntil(
      loop,
      [&] {
        for (const auto& job : jobs)
          if (!job->Finished()) return false;
        return true;
      },
      std::chrono::hours(24 * 365));
  const bool interrupted = loop.Interrupted();
  // Every job is aborted as interrupted after the loop and before results are read, so a job a
  // signal cut short ends with that failure.
  for (auto& job : jobs) job->Abort(JobFailure::Interrupted, "interrupted");
  if (interrupted) Print(stderr, "t418ctl: interrupted, the ports are closed\n");

  std::vector<JobResult> results;
  std::vector<LatencySummary> latencies;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    TerminalJob& job = *jobs[i];
    // Latency is summarized from each job's finished transactions, index-aligned with results for
    // both the table and the JSON.
    latencies.push_back(SummarizeLatency(job.Core().Ledger().Finished()));
    // A log that failed during the run is noted here, after the loop's own messages.
    if (job.Host().LogFileFailed()) NoteLogFailed(logFiles[i], job.Host().LogFileError());
    JobResult result = job.Result();
    // Only successful results are saved. A save that returns a negative value turns the result
    // into a BadConfigFile failure at the Read step, so that port counts as failed below.
    if (!run.outputFolder.empty() && result.Ok()) {
      const std::string file = (fs::path(run.outputFolder) / (fileNames[i] + ".ini")).string();
      if (SaveConfigurationWhole(job.Core(), file) < 0) {
        result.failure = JobFailure::BadConfigFile;
        result.failedStep = JobStep::Read;
        result.reason = "cannot write " + file;
      }
    }
    // Every port is recorded with the same start time, and with the result after any change made
    // by the save.
    if (recorder != nullptr) recorder->Record(result, RunPlace{slots[i], startedAt, logFiles[i]});
    results.push_back(result);
  }

  bool anyFailed = false;
  for (const auto& result : results) anyFailed = anyFailed || !result.Ok();
  if (run.json) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < results.size(); ++i) {
      nlohmann::json record = JobRecordJson(results[i]);
      record["latency"] = LatencyJson(latencies[i]);
      if (recorder != nullptr) recorder->AddJsonFields(record, results[i].port, slots[i]);
      list.push_back(record);
    }
    // ok is false when any port failed; each port's record carries its latency and any recorder
    // fields.
    PrintJson({{"ok", !anyFailed}, {"ports", list}});
  } else {
    // Difference lines print first: bare in a diff, and prefixed with "differs: " for the other
    // commands.
    for (const auto& result : results)
      for (const auto& line : result.differences)
        Print(stdout, "%s: %s%s\n", result.port.c_str(), diff ? "" : "differs: ",
              ForTerminal(WithoutLineEnd(line)).c_str());
    // The slot column shows only when the recorder has slots; the latency columns always show
    // here.
    Print(stdout, "%s",
          ResultTable(results, diff, recorder != nullptr && recorder->HasSlots() ? &slots : nullptr, &latencies)
              .c_str());
  }
  // Interruption outranks failures, and failures outrank a lost record, so kExitRecordsUnusable
  // comes only when the run was not interrupted and no port failed.
  if (interrupted) return kExitInterrupted;
  if (anyFailed) return kExitSomePortsFailed;
  return recorder != nullptr && recorder->AnyRecordLost() ? kExitRecordsUnusable : kExitOk;
}

}  // namespace t418::ctl
