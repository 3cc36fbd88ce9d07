// t418ctl: the T418 tool on the command line, for scripts and production
// lines. The same session as the desktop program, without a window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/console_view.h"
#include "ctl/doctor_command.h"
#include "ctl/exit_codes.h"
#include "ctl/file_checks.h"
#include "ctl/loop_signals.h"
#include "ctl/multi_port.h"
#include "ctl/run_header.h"
#include "ctl/run_recorder.h"
#include "ctl/station.h"
#include "ctl/suggest.h"
#include "ctl/trace_option.h"
#include "ctl/watch_command.h"
#include "platform/port_naming.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "production/port_pattern.h"
#include "serial/port_list.h"

using namespace t418;
using namespace t418::ctl;

namespace {

// The folder of this program: the language file and the region catalogue live there.
std::string ProgramFolder() {
  const std::filesystem::path folder = platform::ProgramFolder();
  return folder.empty() ? std::string(".") : folder.string();
}

// One of the toolbar's lists as the values an option takes.
template <std::size_t N>
std::vector<std::string> Choices(const char* const (&list)[N]) {
  return std::vector<std::string>(std::begin(list), std::end(list));
}

// A help text with this system's port names for {path}, {name}, {glob} and
// {adapters} (platform/port_naming.h), {file} for the name of a port's files
// and {namesake} for how two ports of one name get theirs, where ports may.
std::string WithPortNames(std::string text) {
  const platform::PortNameExamples examples = platform::PortNames();
  std::string namesake;
  if (examples.namesake != nullptr)
    namesake = ";\ntwo ports of the same name get names from their paths: DIR/" +
               UniquePortFileNames({examples.path, examples.namesake}).front() + ".ini";
  const std::pair<const char*, std::string> fields[] = {
      {"{path}", examples.path},         {"{name}", examples.name},
      {"{glob}", examples.glob},         {"{adapters}", examples.adapters},
      {"{file}", UniquePortFileNames({examples.name}).front()}, {"{namesake}", namesake},
  };
  for (const auto& [field, value] : fields)
    for (auto at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
      text.replace(at, std::strlen(field), value);
  return text;
}

void AddLineOptions(CLI::App& command, LineOptions& line) {
  command.add_option("--baud", line.settings.baud, "Baud rate of the terminal's serial port")
      ->check(CLI::IsMember(Choices(kBaudRates)))
      ->capture_default_str();
  command.add_option("--parity", line.settings.parity, "Parity")
      ->check(CLI::IsMember(Choices(kParities)))
      ->capture_default_str();
  command.add_option("--data", line.settings.data, "Data bits")->check(CLI::IsMember(Choices(kDataBits)))->capture_default_str();
  command.add_option("--stop", line.settings.stop, "Stop bits")->check(CLI::IsMember(Choices(kStopBits)))->capture_default_str();
  command.add_option("--delay", line.delayMs, "Pause before each command line, in ms (0 allowed)")
      ->check(CLI::Range(0, 60000))
      ->capture_default_str();
  command.add_option("--log", line.logFile,
                     WithPortNames("Write the traffic log (with time stamps) to this file, after a header of what ran (program,\n"
                     "version, command line, port, time); with several ports or the station, a folder that gets one\n"
                     "log per port, named after it (DIR/{file}.log). A log that cannot be written ends the run\n"
                     "with exit 13; it may not be an input file of the run (exit 2)"));
  command.add_flag("--fast", line.fastReplies,
                   "Take each reply as soon as it is complete instead of after a pause on the line; the pause "
                   "before each command line is then 0 unless --delay is given");
  command.final_callback([&command, &line] {
    if (line.fastReplies && command.count("--delay") == 0) line.delayMs = 0;
  });
}

// The records database and the slots, on the commands that provision terminals.
void AddRecordsOptions(CLI::App& command, RecordsOptions& records) {
  command.add_option("--db", records.target,
                     "Records database: a SQLite file (made if missing) or a PostgreSQL connection string\n"
                     "('postgresql://user:password@host/db' or 'host=... dbname=...'). It is opened before any port;\n"
                     "each terminal's IMEI/MEID and ICCID are claimed after its identity is read and before anything\n"
                     "is written: one another terminal holds stops it (exit 19), and one record per terminal run is\n"
                     "kept. A database that cannot be used is exit 18, with nothing written to any terminal");
  command.add_option("--station", records.station, "Station name in the records (default: this computer's name)");
  command.add_option("--operator", records.operatorName, "Operator's name in the records");
  command.add_flag("--allow-duplicates", records.allowDuplicates,
                   "With --db: a terminal whose IMEI/MEID or ICCID another terminal holds goes on (the record says so)");
  command.add_option("--slots", records.slotsFile,
                     "Slots file: 'PLACE = SLOT' lines (or CSV 'PLACE,SLOT') naming where each port is plugged in (its\n"
                     "by-path link or its path); the slot is shown per terminal, recorded, and starts its log's name.\n"
                     "A line that is not understood refuses the file (exit 2, with its line)");
}

const std::string kPortHelp = WithPortNames("Serial port, e.g. {path} or {name}");
const std::string kPortsHelp = WithPortNames(
    "Serial port, e.g. {path} or {name} (a name of the port list); or several: a comma-separated list or\n"
    "a glob in quotes ('{glob}')");

// A first argument that is no option and no command: the closest command, if one is close.
bool UnknownCommand(const CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return false;
  std::vector<std::string> names;
  for (const auto* command : app.get_subcommands({})) {
    if (command->get_name() == argv[1]) return false;
    names.push_back(command->get_name());
  }
  const std::string closest = ClosestWord(argv[1], names);
  if (closest.empty())
    Print(stderr, "t418ctl: unknown command '%s'; run 't418ctl --help' for the commands\n", argv[1]);
  else
    Print(stderr, "t418ctl: unknown command '%s'; did you mean %s?\n", argv[1], closest.c_str());
  return true;
}

// A port named without its folder ("ttyUSB0") is looked up in the port list.
// kExitOk with the path in `port`, else a message and its exit code.
ExitCode ResolvePort(std::string& port) {
  const PortLookup found = LookUpPort(port, ListSerialPorts());
  if (!found.path.empty()) {
    port = found.path;
    return kExitOk;
  }
  if (!found.candidates.empty()) {
    Print(stderr, "t418ctl: %s names several ports; give the whole path of one:", port.c_str());
    for (const auto& candidate : found.candidates) Print(stderr, " %s", candidate.c_str());
    Print(stderr, "\n");
    return kExitUsage;
  }
  Print(stderr, "t418ctl: no such port: %s (not in the port list; 't418ctl ports' lists them)\n",
        port.c_str());
  return kExitNoSuchPort;
}

}  // namespace

int main(int argc, char** argv) {
  RememberCommandLine(argc, argv);
  CLI::App app{
      WithPortNames("t418ctl: read, write and test a T418 cellular serial data terminal from the command line.\n"
      "The terminal must be wired to a serial port of this computer (a USB adapter shows up as\n"
      "{adapters}) and be in command mode; a query that gets no answer puts it\n"
      "there by itself. Run 't418ctl COMMAND --help' for the options of a command.\n\n"
      "Exit codes: 0 success, 1 run not completed, 2 wrong arguments (also: an unknown command, a port\n"
      "name that several listed ports have, an output file that is one of the inputs), 3 a line was\n"
      "refused by the terminal (read -o then writes no file), 4 no reply, 5 no such port, 6 permission\n"
      "denied, 7 port busy, 8 port lost during the run, 9 firmware file not readable or not a regular\n"
      "file, 10 no boot loader within the wait, 11 firmware transfer stopped, 12 no start-up message or\n"
      "version after the upgrade's restart, 13 a file of the run cannot be read or written: the\n"
      "configuration file (or it is not a regular file), the --log file, the report, 14 configuration\n"
      "refused by its checks (nothing sent), 15 the terminal holds other values (write --verify, diff)\n"
      "or write --verify could not read a written setting back, 16 several ports ran and at least one\n"
      "of them failed (the table says which), 17 doctor found what stops a run on this computer,\n"
      "18 the records database (--db) cannot be used: it cannot be opened or reached, the login is refused,\n"
      "the file is read-only, or a claim or a record failed (also: a terminal reported no IMEI/MEID or\n"
      "ICCID to claim); nothing is written to a terminal that was not claimed, 19 another terminal holds\n"
      "this terminal's IMEI/MEID or ICCID in the records database (nothing written), 130 interrupted.\n\n"
      "Several terminals at once: read, write, diff and upgrade take a comma-separated list of ports\n"
      "or a glob in quotes ('{glob}') for PORT; each port gets its own session, all run at the\n"
      "same time, and a table of every port's identity, result, time and refused lines ends the run."),
      "t418ctl"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "t418ctl " + ProgramVersion());

  auto* ports = app.add_subcommand("ports", "List the serial ports (one a line, with the USB adapter's name)");

  LineOptions sendLine;
  std::string sendPort;
  std::vector<std::string> sendLines;
  bool noCR = false;
  auto* send = app.add_subcommand(
      "send",
      "Send each LINE as the window's send box does with Auto CR on (its default): a line that starts with AT\n"
      "(either case) gets CR LF after it, any other line goes out as typed; then print the reply");
  send->add_option("PORT", sendPort, kPortHelp)->required();
  send->add_option("LINE", sendLines, "Lines to send, e.g. AT+CSQ")->required();
  send->add_flag("--no-cr", noCR, "Send each LINE exactly as typed, without the CR LF (the window's Auto CR off)");
  AddLineOptions(*send, sendLine);
  AddTraceOption(*send, sendLine);

  LineOptions readLine;
  std::string readPort;
  bool raw = false;
  auto* read = app.add_subcommand("read", "Read the terminal's whole configuration (version, then 69 queries)");
  read->add_option("PORT", readPort, kPortsHelp)->required();
  std::string readOutput;
  read->add_flag("--raw", raw,
                 "Print every report as NAME=VALUE, in arrival order (what 'read PORT' prints when neither -o nor\n"
                 "--json is given)");
  read->add_option("-o,--output", readOutput,
                   WithPortNames("Save the configuration read as a file (T418Cfg.ini format) that 'write' sends to other terminals;\n"
                   "only a whole read is saved (no query refused), and an existing file is replaced only then;\n"
                   "with several ports, a folder that gets one file per port, named after it (DIR/{file}.ini{namesake})"));
  bool readJson = false;
  read->add_flag("--json", readJson,
                 "Print one JSON document: the version, every value reported and the refused commands\n"
                 "(with several ports: the table)")
      ->excludes("--raw");
  AddLineOptions(*read, readLine);
  AddTraceOption(*read, readLine);

  LineOptions writeLine;
  std::string writePort;
  std::string writeFile;
  bool verify = false;
  auto* write = app.add_subcommand(
      "write", "Write a configuration file (from 'read -o' or the window's \"Save configuration file\") to the terminal");
  write->add_option("PORT", writePort, kPortsHelp)->required();
  write->add_option("FILE", writeFile, "Configuration file, e.g. line.ini")->required();
  write->add_flag("--verify", verify,
                  "Read the terminal back afterwards and compare every written setting; a setting the read does\n"
                  "not report is named and fails the verify (exit 15)");
  RecordsOptions writeRecords;
  AddRecordsOptions(*write, writeRecords);
  bool writeJson = false;
  write->add_flag("--json", writeJson,
                  "Print one JSON document: settings sent, refused, verified and the differences\n"
                  "(with several ports: the table)");
  AddLineOptions(*write, writeLine);
  AddTraceOption(*write, writeLine);

  LineOptions diffLine;
  std::string diffPort;
  std::string diffFile;
  auto* diff = app.add_subcommand("diff", "Read the terminal and print the setting lines a write of FILE would change");
  diff->add_option("PORT", diffPort, kPortsHelp)->required();
  diff->add_option("FILE", diffFile, "Configuration file, e.g. line.ini")->required();
  bool diffJson = false;
  diff->add_flag("--json", diffJson,
                 "Print one JSON document: the lines that differ and the settings a read does not ask for\n"
                 "(with several ports: the table)");
  AddLineOptions(*diff, diffLine);
  AddTraceOption(*diff, diffLine);

  LineOptions upgradeLine;
  std::string upgradePort;
  std::string upgradeFile;
  UpgradeOptions upgradeOptions;
  bool noRestart = false;
  auto* upgrade = app.add_subcommand(
      "upgrade",
      "Replace the terminal's firmware: restart the terminal with its Reload key held when asked; the file goes\n"
      "to its boot loader by XModem, then the terminal is restarted and the version it reports is printed");
  upgrade->add_option("PORT", upgradePort, kPortsHelp)->required();
  upgrade->add_option("FILE", upgradeFile, "Firmware image, e.g. T418.bin")->required();
  upgrade->add_option("--wait", upgradeOptions.waitSeconds, "Seconds to wait for the boot loader's menu")
      ->check(CLI::Range(1, 3600))
      ->capture_default_str();
  upgrade->add_flag("--no-restart", noRestart, "Leave the terminal in its boot loader after the transfer (no \"R\")");
  RecordsOptions upgradeRecords;
  AddRecordsOptions(*upgrade, upgradeRecords);
  bool upgradeJson = false;
  upgrade->add_flag("--json", upgradeJson,
                    "Print one JSON document: the port and the version after the restart (with several ports: the table)");
  AddLineOptions(*upgrade, upgradeLine);
  AddTraceOption(*upgrade, upgradeLine);

  LineOptions watchLine;
  std::string watchPort;
  WatchOptions watchOptions;
  auto* watch = app.add_subcommand(
      "watch",
      "Watch the signal strength (AT+CSQ) while aligning an antenna: one line per sample (local time, RSSI,\n"
      "dBm, quality, a bar) or, with --csv, CSV rows after a header. Ends after --count samples (exit 0),\n"
      "on Ctrl+C (exit 130, with the lowest and highest RSSI), when the port goes away (exit 8) or when two\n"
      "queries in a row get no answer (exit 4: a terminal in data mode would pass each query on to its server)");
  watch->add_option("PORT", watchPort, kPortHelp)->required();
  watch->add_option("--interval", watchOptions.intervalS, "Seconds between two queries")
      ->check(CLI::Range(1, 60))
      ->capture_default_str();
  watch->add_option("--count", watchOptions.count, "Stop after this many samples (0: until Ctrl+C)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  watch->add_flag("--csv", watchOptions.csv, "CSV rows (time,rssi,dbm,quality) with a header, for a file");
  AddLineOptions(*watch, watchLine);
  AddTraceOption(*watch, watchLine);

  StationOptions stationOptions;
  auto* station = app.add_subcommand(
      "station",
      WithPortNames("Provisioning station: wait for terminals to be plugged in (told by the system's port events where\n"
      "there are any, else the port list is looked at twice a second; ports already there count as new)\n"
      "and give each new port its identity read, the firmware upgrade if asked, and FILE written and\n"
      "verified; one line per terminal on standard output, one JSON record per terminal appended to the\n"
      "report. A port that stays plugged in is done once; unplugged and plugged in\n"
      "again, it is done again. A port that vanishes mid-run is recorded as failed. Ctrl+C (or SIGTERM)\n"
      "closes the running jobs, records them as failed and exits 130. With --log DIR, one traffic log per\n"
      "terminal: DIR/{file}-20260102T030405Z.log (the port's name and the UTC time it was plugged in)"));
  station->add_option("FILE", stationOptions.configFile, "Configuration file, e.g. line.ini")->required();
  station->add_option("--upgrade", stationOptions.firmwareFile,
                      "Firmware image sent to each terminal before the write (restart it with Reload held)");
  station->add_option("--wait", stationOptions.bootWaitSeconds, "With --upgrade: seconds to wait for the boot menu")
      ->check(CLI::Range(1, 3600))
      ->capture_default_str();
  station->add_option("--match", stationOptions.match,
                      WithPortNames("Only ports matching this glob, in quotes (e.g. '{glob}'); default: every port listed"));
  station->add_option("--report", stationOptions.reportFile,
                      "Append one JSON record per terminal (time, port, identity, file and its SHA-256, firmware\n"
                      "before and after, result, refused lines, duration) to this file (JSON lines)");
  station->add_flag("--skip-present", stationOptions.skipPresent,
                    "Ports already plugged in when the station starts get no job until they are plugged in again");
  AddRecordsOptions(*station, stationOptions.records);
  AddLineOptions(*station, stationOptions.line);
  AddTraceOption(*station, stationOptions.line);

  RecordsQueryOptions recordsQuery;
  auto* records = app.add_subcommand(
      "records", "List the records of the database that --db names, newest first; 'records stats' sums them up");
  const auto addQueryOptions = [&recordsQuery](CLI::App& command) {
    command.add_option("--db", recordsQuery.target, "Records database: a SQLite file or a PostgreSQL connection string");
    command.add_option("--imei", recordsQuery.imei, "Only this IMEI (or MEID)");
    command.add_option("--iccid", recordsQuery.iccid, "Only this ICCID");
    command.add_option("--sn", recordsQuery.serialNumber, "Only this serial number");
    command.add_option("--since", recordsQuery.since, "Only runs started at or after: 2026-01-02 or 2026-01-02T03:04[:05] (UTC)");
    command.add_option("--station", recordsQuery.station, "Only this station");
    command.add_flag("--failed", recordsQuery.failedOnly, "Only failed runs");
  };
  addQueryOptions(*records);
  records->add_option("--last", recordsQuery.last, "Only the newest N")->check(CLI::PositiveNumber);
  bool recordsCsv = false;
  bool recordsJson = false;
  records->add_flag("--csv", recordsCsv, "CSV (UTF-8, a header row) instead of the table");
  records->add_flag("--json", recordsJson, "One JSON document instead of the table")->excludes("--csv");
  auto* stats = records->add_subcommand(
      "stats", "Per station and UTC day: passed, failed by step, median and 95th percentile time of the passed runs");
  addQueryOptions(*stats);
  stats->add_flag("--csv", recordsCsv, "CSV (UTF-8, a header row) instead of the table");
  stats->add_flag("--json", recordsJson, "One JSON document instead of the table")->excludes("--csv");

  DoctorOptions doctorOptions;
  auto* doctor = AddDoctorCommand(app, doctorOptions);

  if (UnknownCommand(app, argc, argv)) return kExitUsage;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? kExitOk : kExitUsage;
  }

  CatchSignals();
  // A log or report that outgrows a file size limit is a failed write, not the end of the run.
  platform::IgnoreFileSizeLimitSignal();
  const std::string folder = ProgramFolder();
  // What a single-port command needs before anything is opened: the port's
  // path, inputs that are regular files, and no output over an input.
  auto prepare = [](std::string& port, LineOptions& line, std::vector<NamedFile> outputs,
                    std::vector<std::pair<std::string, ExitCode>> inputs) {
    std::vector<std::string> inputPaths;
    for (const auto& [path, failure] : inputs) {
      const char* what = failure == kExitNoFile ? "firmware file" : "configuration file";
      if (const ExitCode checked = CheckInputFile(path, what, failure); checked != kExitOk) return checked;
      inputPaths.push_back(path);
    }
    // With several ports the outputs are folders, one file per port in them.
    if (IsPortPattern(port)) return kExitOk;
    outputs.push_back({"--log", line.logFile});
    if (const ExitCode checked = CheckOutputs(outputs, inputPaths); checked != kExitOk) return checked;
    if (const ExitCode resolved = ResolvePort(port); resolved != kExitOk) return resolved;
    line = WithLogHeader(line, port);
    return kExitOk;
  };

  auto run = [&]() -> ExitCode {
    // The trace is opened before anything else, so that one that cannot be written touches no port.
    if (const ExitCode traced = OpenTrace(); traced != kExitOk) return traced;
    if (*ports) return ListPorts();
    if (*doctor) return RunDoctor(doctorOptions);
    if (*station) {
      if (const ExitCode checked = CheckOutputs({{"--report", stationOptions.reportFile}},
                                                {stationOptions.configFile, stationOptions.firmwareFile});
          checked != kExitOk)
        return checked;
      return RunStation(folder, stationOptions);
    }
    if (*records) {
      recordsQuery.format = recordsJson  ? RecordsQueryOptions::Format::Json
                            : recordsCsv ? RecordsQueryOptions::Format::Csv
                                         : RecordsQueryOptions::Format::Table;
      recordsQuery.stats = static_cast<bool>(*stats);
      if (recordsQuery.target.empty()) {
        Print(stderr, "t418ctl: records: --db TARGET names the records database (a SQLite file or a PostgreSQL "
                      "connection string)\n");
        return kExitUsage;
      }
      return RunRecordsCommand(recordsQuery);
    }
    if (*send) {
      if (const ExitCode ready = prepare(sendPort, sendLine, {}, {}); ready != kExitOk) return ready;
      return SendLines(folder, sendPort, sendLines, sendLine, !noCR);
    }
    if (*read) {
      if (const ExitCode ready = prepare(readPort, readLine, {{"-o", readOutput}}, {}); ready != kExitOk) return ready;
      // Without a file or JSON, the values themselves are what the user asked for.
      if (!IsPortPattern(readPort))
        return ReadConfiguration(folder, readPort, raw || (readOutput.empty() && !readJson), readOutput, readLine,
                                 readJson);
      if (raw) {
        Print(stderr, "t418ctl: --raw takes one port\n");
        return kExitUsage;
      }
      return RunOnPorts(folder, MultiPortRun{MultiCommand::Read, readPort, JobPlan{}, readLine, readOutput, readJson});
    }
    if (*write) {
      if (const ExitCode ready = prepare(writePort, writeLine, {}, {{writeFile, kExitBadConfigFile}}); ready != kExitOk)
        return ready;
      // The slots and the records database: after the ports and files are checked, before any port is opened.
      ExitCode prepared = kExitOk;
      std::unique_ptr<RunRecorder> recorder = RunRecorder::Prepare(writeRecords, prepared);
      if (recorder == nullptr) return prepared;
      if (!IsPortPattern(writePort))
        return WriteConfiguration(folder, writePort, writeFile, verify, writeLine, writeJson, recorder.get());
      JobPlan plan;
      // The verify's read gives each terminal's identity; without it, a read first does.
      plan.readFirst = !verify;
      plan.configFile = writeFile;
      plan.verify = verify;
      return RunOnPorts(folder,
                        MultiPortRun{MultiCommand::Write, writePort, plan, writeLine, "", writeJson, recorder.get()});
    }
    if (*diff) {
      if (const ExitCode ready = prepare(diffPort, diffLine, {}, {{diffFile, kExitBadConfigFile}}); ready != kExitOk)
        return ready;
      if (!IsPortPattern(diffPort)) return DiffConfiguration(folder, diffPort, diffFile, diffLine, diffJson);
      JobPlan plan;
      plan.configFile = diffFile;
      plan.write = false;
      return RunOnPorts(folder, MultiPortRun{MultiCommand::Diff, diffPort, plan, diffLine, "", diffJson});
    }
    if (*upgrade) {
      if (const ExitCode ready = prepare(upgradePort, upgradeLine, {}, {{upgradeFile, kExitNoFile}}); ready != kExitOk)
        return ready;
      upgradeOptions.restart = !noRestart;
      // The slots and the records database: after the ports and files are checked, before any port is opened.
      ExitCode prepared = kExitOk;
      std::unique_ptr<RunRecorder> recorder = RunRecorder::Prepare(upgradeRecords, prepared);
      if (recorder == nullptr) return prepared;
      if (!IsPortPattern(upgradePort))
        return UpgradeFirmware(folder, upgradePort, upgradeFile, upgradeOptions, upgradeLine, upgradeJson,
                               recorder.get());
      JobPlan plan;
      plan.readFirst = false;
      plan.firmwareFile = upgradeFile;
      plan.bootWaitSeconds = upgradeOptions.waitSeconds;
      plan.restart = upgradeOptions.restart;
      return RunOnPorts(
          folder, MultiPortRun{MultiCommand::Upgrade, upgradePort, plan, upgradeLine, "", upgradeJson, recorder.get()});
    }
    if (*watch) {
      if (const ExitCode ready = prepare(watchPort, watchLine, {}, {}); ready != kExitOk) return ready;
      return WatchSignal(folder, watchPort, watchOptions, watchLine);
    }
    return kExitUsage;
  };

  const ExitCode code = run();
  // A run whose log could not be written did not do all it was asked (the message came already).
  if (code == kExitOk && AnyLogFailed()) return kExitBadConfigFile;
  return code;
}
