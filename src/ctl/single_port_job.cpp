/*
 * Runs one terminal job on a poll loop and console view owned by SinglePortJob, and turns the
 * job's result into a message and an exit code. The job is built in the constructor. Run will not
 * start it once its log has failed; otherwise it starts the job and loops until the job finishes
 * or a signal stops it. The destructor and RunHeadless read the log state, release the session,
 * end the progress line and only then note a failed log, so that note prints after everything
 * else.
 */
#include "ctl/single_port_job.h"

#include <cstdio>

#include "ctl/loop_signals.h"
#include "ctl/run_recorder.h"
#include "production/open_failure_text.h"

namespace t418::ctl {

// Prints only when there is a failure kind, but the exit code is mapped from the kind in every
// case, None included.
ExitCode PrintOpenFailure(const OpenFailure& failure, const std::string& port) {
  if (failure.kind != OpenFailureKind::None)
    Print(stderr, "t418ctl: %s\n", OpenFailureText(failure, port).c_str());
  return ExitCodeOf(JobFailureOf(failure.kind));
}

// loop_ and view_ are declared before job_, so they already exist when the job is built with them.
SinglePortJob::SinglePortJob(const std::string& folder, const LineOptions& options, const std::string& port,
                             JobPlan plan)
    : job_(std::make_unique<TerminalJob>(loop_, folder, options, port, std::move(plan),
                                         std::function<void(const JobResult&)>(), &view_)),
      logFile_(options.logFile) {}

// The log state is read before the job is released, because it is kept in the job's host.
SinglePortJob::~SinglePortJob() {
  const bool failed = job_->Host().LogFileFailed();
  const std::string reason = job_->Host().LogFileError();
  job_.reset();
  view_.EndProgressLine();
  if (failed) NoteLogFailed(logFile_, reason);
}

bool SinglePortJob::Run() {
  // A run whose log is lost is not a run to start: the message comes when the job is let go.
  if (job_->Host().LogFileFailed()) return false;
  job_->Start();
  // The job ends every wait itself; only a signal ends the loop before it.
  RunLoopUntil(loop_, [this] { return job_->Finished(); }, std::chrono::hours(24 * 365));
  // Abort after the loop gives a job that a signal stopped the interrupted failure.
  job_->Abort(JobFailure::Interrupted, "interrupted");
  return true;
}

// recordLost is cleared first, so it holds a defined value on every return path.
bool SinglePortJob::Run(RunRecorder* recorder, bool& recordLost) {
  recordLost = false;
  if (recorder == nullptr) return Run();
  const std::string slot = recorder->SlotOf(job_->Port());
  recorder->Guard(*job_, slot);
  const auto startedAt = std::chrono::system_clock::now();
  if (!Run()) return false;
  // A false return from Record means the record was not kept.
  recordLost = !recorder->Record(job_->Result(), RunPlace{slot, startedAt, logFile_});
  return true;
}

// Success, a refusal and differences print nothing here. Open failures return the code from
// PrintOpenFailure; every other case returns ExitCodeOf the failure after its message.
ExitCode SinglePortJob::PrintFailure(bool sayNoReply) const {
  const JobResult& result = job_->Result();
  switch (result.failure) {
    case JobFailure::None:
    case JobFailure::Refused:
    case JobFailure::Differences: break;
    case JobFailure::NoSuchPort:
    case JobFailure::Permission:
    case JobFailure::PortBusy:
    case JobFailure::OpenFailed: return PrintOpenFailure(result.openFailure, result.port);
    case JobFailure::Interrupted:
      // The port is closed with the job.
      Print(stderr, "t418ctl: interrupted, the port is closed\n");
      break;
    case JobFailure::PortLost:
      Print(stderr, "t418ctl: the port %s went away during the run\n", result.port.c_str());
      break;
    // NoReply stays silent unless sayNoReply is set, for commands that tell it their own way.
    case JobFailure::NoReply:
      if (sayNoReply) Print(stderr, "t418ctl: %s\n", ForTerminal(result.reason).c_str());
      break;
    default: Print(stderr, "t418ctl: %s\n", ForTerminal(result.reason).c_str()); break;
  }
  return ExitCodeOf(result.failure);
}

// Follows the destructor's order: log state read, session released, progress line ended, then the
// note, after the body's own output.
ExitCode RunHeadless(const std::string& folder, const LineOptions& options, const HeadlessBody& body) {
  PollLoop loop;
  ConsoleView view;
  auto headless = std::make_unique<HeadlessSession>(loop, folder, options, &view);
  const ExitCode code = body(*headless, loop, view);
  const bool logFailed = headless->LogFileFailed();
  const std::string reason = headless->LogFileError();
  headless.reset();
  view.EndProgressLine();
  if (logFailed) NoteLogFailed(options.logFile, reason);
  return code;
}

}  // namespace t418::ctl
