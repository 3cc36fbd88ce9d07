// t418-sim: a T418 terminal on a pseudo-terminal, for trying the tool without
// hardware and for end-to-end tests. See README.md beside this file.
#include <poll.h>
#include <time.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "serial/port_owner.h"
#include "serial/ports_folder.h"
#include "t418-sim/boot_loader.h"
#include "t418-sim/line_mismatch.h"
#include "t418-sim/line_writer.h"
#include "t418-sim/pty_link.h"
#include "t418-sim/sim_identity.h"
#include "t418-sim/sim_config.h"
#include "t418-sim/sim_device.h"
#include "t418-sim/signal_walk.h"
#include "t418-sim/sim_options.h"
#include "t418-sim/terminal_model.h"
#include "t418-sim/wire_delay.h"

namespace t418::sim {
namespace {

// Reads the monotonic clock, so deadlines computed from it are not moved by changes to the wall
// clock; the values only mean something when compared with each other.
Micros NowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Every diagnostic goes to standard error, which keeps standard output free for the single line
// that carries the port's path.
void Say(const std::string& text) { std::cerr << "t418-sim: " << text << std::endl; }

// Appends each received command line to the log file.
class LineLog {
 public:
  // An empty path turns logging off. A file that cannot be opened gives a warning and leaves file_
  // null, so Write then does nothing. The "ab" mode appends to earlier runs rather than replacing
  // them.
  explicit LineLog(const std::string& path) {
    if (path.empty()) return;
    file_ = std::fopen(path.c_str(), "ab");
    if (file_ == nullptr) Say("cannot open the log file " + path + "; lines are not logged");
  }
  ~LineLog() {
    if (file_ != nullptr) std::fclose(file_);
  }
  LineLog(const LineLog&) = delete;
  LineLog& operator=(const LineLog&) = delete;
  // Each line is written with a newline and flushed at once, so a test reading the file while the
  // simulator runs sees every command already handled.
  void Write(std::string_view line) {
    if (file_ == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }

 private:
  std::FILE* file_ = nullptr;
};

// An empty path only reports the image's size. An existing file is truncated and replaced. The
// stream is checked after close, so a failure that only shows up on close is reported as well.
void StoreImage(const std::string& path, const std::string& image) {
  if (path.empty()) {
    Say("received a firmware image of " + std::to_string(image.size()) +
        " bytes (no --firmware-out, not stored)");
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) {
    Say("cannot write the firmware image to " + path);
    return;
  }
  Say("stored a firmware image of " + std::to_string(image.size()) + " bytes in " + path);
}

int Run(const SimOptions& options) {
  sigset_t handled;
  sigemptyset(&handled);
  sigaddset(&handled, SIGINT);
  sigaddset(&handled, SIGTERM);
  sigaddset(&handled, SIGUSR1);
  // The signals must be blocked before the signalfd is made; otherwise SIGINT or SIGTERM would
  // still end the process by default instead of arriving as readable records in the poll loop.
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  const int signals = signalfd(-1, &handled, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signals < 0) {
    Say("cannot receive signals");
    return 1;
  }
  // With SIGPIPE ignored, writing to a closed descriptor returns an error instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);

  SimConfig config;
  std::vector<std::string> messages;
  // StartSettings can leave messages even when it succeeds, so they are printed before its result
  // is checked.
  const bool settingsReady = StartSettings(config, options.configFile, options.stateFile, messages);
  for (const auto& m : messages) Say(m);
  if (!settingsReady) return 1;

  PtyLink link;
  std::string error;
  std::string warning;
  if (!link.Open(error, warning)) {
    Say(error);
    return 1;
  }
  if (!warning.empty()) Say(warning + "; the boot menu then follows purges of the line only");

  PortLink portLink;
  // If the link cannot be placed, the process ends before it prints the path, so a caller that
  // waits for the first line never gets a port that has no link.
  if (!portLink.Place(SimPortsFolder(), options.name, link.SlavePath(), error)) {
    Say(error);
    return 1;
  }
  std::cout << link.SlavePath() << std::endl;  // the first line, flushed
  Say("serving " + link.SlavePath() + " as " + portLink.Path() +
      (options.bootLoader ? " (in the boot loader)" : ""));

  LineLog lineLog(options.logFile);
  TerminalBehaviour behaviour;
  behaviour.silent = options.silent;
  behaviour.error = options.error;
  behaviour.unreadable = options.unreadable;
  behaviour.split = options.split;
  behaviour.startInDataMode = options.startInDataMode;
  behaviour.forgetful = options.forgetful;
  behaviour.hardwareVersion = options.hardwareVersion;
  // The identity made from the name only fills values the options leave empty. Two simulators with
  // different names therefore report different terminals unless an IMEI, ICCID or SN is given.
  const SimIdentity named = IdentityFromName(options.name);
  behaviour.imei = options.imei.empty() ? named.imei : options.imei;
  behaviour.iccid = options.iccid.empty() ? named.iccid : options.iccid;
  behaviour.sn = options.sn.empty() ? named.sn : options.sn;
  behaviour.signalValue = SignalAnswers(options);
  TerminalModel terminal(config, behaviour);
  terminal.onLine = [&](std::string_view line) { lineLog.Write(line); };
  // Saved before the reply to the line goes out: whoever has the reply finds the file up to date.
  terminal.onConfigChanged = [&] {
    if (!options.stateFile.empty() && !config.SaveFile(options.stateFile))
      Say("cannot save the settings to " + options.stateFile);
  };
  BootLoader loader(options.nakEvery, options.bootAnswerC);
  loader.onImage = [&](const std::string& image) { StoreImage(options.firmwareOut, image); };
  SimDevice device(terminal, loader, options.latencyMs, options.bootLoader);
  // Openings of the port can only be followed when the pseudo-terminal offers a watch descriptor.
  device.SetOpenTracking(link.WatchFd() >= 0);

  // The tool's bytes cross the line (and the adapter) before the terminal
  // gets them; the terminal's cross the line in the writer, then the adapter.
  WireDelay inbound(options.unpacedInput ? 0 : options.baud, options.adapterLatencyMs);
  // A baud of 0 here means this stage only holds the output for the adapter latency; the
  // LineWriter already paces the output at the line speed.
  WireDelay adapterOut(0, options.adapterLatencyMs);
  std::string outReleased;  // through the adapter, not yet taken by the pseudo-terminal
  // Once the bytes held by the adapter plus the released bytes not yet taken reach this many, the
  // sink below returns 0. The writer then waits, as it would behind a full adapter buffer.
  constexpr std::size_t kAdapterRoom = 4096;
  Micros writeTime = 0;  // the time of the writer's current pump
  // Moves whatever the adapter hold has released by writeTime into outReleased, then writes as
  // much of it as the pseudo-terminal takes. The rest waits for the next pump. A negative result
  // from the write drops all of it.
  auto flushOut = [&] {
    outReleased += adapterOut.Take(writeTime);
    if (outReleased.empty()) return;
    const long taken = link.Write(outReleased.data(), outReleased.size());
    if (taken > 0) outReleased.erase(0, static_cast<std::size_t>(taken));
    if (taken < 0) outReleased.clear();
  };
  LineWriter writer(
      [&](const char* bytes, std::size_t n) -> long {
        // When the adapter stage releases bytes at once, the pseudo-terminal's own result goes
        // straight back to the writer, including 0 when it is full.
        if (adapterOut.Immediate()) return link.Write(bytes, n);
        if (outReleased.size() + adapterOut.OnTheWay() >= kAdapterRoom) return 0;
        adapterOut.Put(std::string_view(bytes, n), writeTime);
        flushOut();
        return static_cast<long>(n);
      },
      options.baud);
  // writeTime is set first because the sink and flushOut both read it. Bytes already released are
  // flushed before the writer pumps, so they leave ahead of newer bytes.
  auto pumpOut = [&](Micros now) {
    writeTime = now;
    flushOut();
    writer.Pump(now);
  };
  // With --baud the terminal's UART runs at that rate with 8 data bits and no
  // parity; a program that set the port otherwise meets it as a real line would.
  const UartFrame ownFrame{static_cast<std::uint32_t>(options.baud), 8, 'N', 1};
  // Holds the last frame that was reported, so the mismatch message is said once for each change.
  // It is reset once the settings match again.
  std::optional<UartFrame> toldMismatch;
  // Returns the tool's frame only when its baud, data bits or parity differ from the terminal's.
  // It returns nullopt when the line is unpaced, when --any-line is given, or when the frame
  // cannot be read.
  auto mismatch = [&]() -> std::optional<UartFrame> {
    if (options.baud == 0 || options.anyLine) return std::nullopt;
    auto tool = ReadSlaveFrame(link.SlaveFd());
    if (!tool || (tool->baud == ownFrame.baud && tool->dataBits == ownFrame.dataBits &&
                  tool->parity == ownFrame.parity)) {
      toldMismatch.reset();
      return std::nullopt;
    }
    tool->stopBits = ownFrame.stopBits;  // the receivers look at the first stop bit only
    if (toldMismatch != tool) {
      Say("the port is set to " + Describe(*tool) + ", the terminal runs at " + Describe(ownFrame) +
          ": the line carries garbage");
      toldMismatch = tool;
    }
    return tool;
  };
  // Emissions are garbled into the tool's frame before they are split. Example: with --chunk 10, a
  // 25-byte reply becomes pieces of 10, 10 and 5 bytes at offsets 0, 10 and 20. Only the first
  // piece keeps the reply's delay and its reply flag; the others wait chunkGapMs.
  auto queue = [&](const Emissions& out, Micros now) {
    const auto tool = out.empty() ? std::nullopt : mismatch();
    for (auto e : out) {
      if (tool) e.bytes = ReceiveAcross(e.bytes, ownFrame, *tool);
      if (options.chunk <= 0 || e.bytes.size() <= static_cast<std::size_t>(options.chunk)) {
        writer.Push(e, now);
        continue;
      }
      for (std::size_t at = 0; at < e.bytes.size(); at += static_cast<std::size_t>(options.chunk)) {
        Emission piece{at == 0 ? e.delayMs : options.chunkGapMs,
                       e.bytes.substr(at, static_cast<std::size_t>(options.chunk)), e.reply && at == 0};
        writer.Push(piece, now);
      }
    }
  };

  // What the tool sent and the line has carried by now reaches the terminal in one piece.
  auto deliverInput = [&](Micros now) {
    // The device counts in milliseconds, while the line and the writer count in microseconds.
    if (const std::string arrived = inbound.Take(now); !arrived.empty())
      queue(device.Receive(arrived, now / 1000), now);
  };

  bool running = true;
  int exitCode = 0;
  // Each turn pumps, delivers input that has arrived, lets the device act on its timers, and pumps
  // again. Output made during the turn is therefore written before the loop sleeps.
  while (running) {
    Micros now = NowMicros();
    pumpOut(now);
    deliverInput(now);
    queue(device.Tick(now / 1000), now);
    pumpOut(now);

    // The sleep ends at the earliest of the writer's next step, the device's deadline (converted
    // from milliseconds), and the next release of either delay stage. With none of these, poll
    // waits with no timeout.
    std::optional<Micros> wake = writer.NextWake(now);
    auto wakeBy = [&](std::optional<Micros> at) {
      if (at && (!wake || *at < *wake)) wake = at;
    };
    if (const auto deadline = device.NextDeadline()) wakeBy(*deadline * 1000);
    wakeBy(inbound.NextRelease());
    wakeBy(adapterOut.NextRelease());
    // Paced input needs the microseconds: a late byte delays every reply to it.
    timespec timeout{};
    if (wake) {
      // A deadline already passed is clamped to 0, so poll returns at once instead of being given
      // a negative time.
      const Micros in = std::max<Micros>(0, *wake - now);
      timeout.tv_sec = static_cast<time_t>(in / 1'000'000);
      timeout.tv_nsec = static_cast<long>(in % 1'000'000) * 1000;
    }

    pollfd fds[3] = {
        {signals, POLLIN, 0}, {link.MasterFd(), POLLIN | POLLPRI, 0}, {link.WatchFd(), POLLIN, 0}};
    // POLLOUT is asked for only while output waits; a pseudo-terminal that is always writable
    // would otherwise wake the loop without pause.
    if (writer.WaitingForRoom() || !outReleased.empty()) fds[1].events |= POLLOUT;
    // EINTR only repeats the turn; any other failure ends the loop.
    const int ready = ::ppoll(fds, link.WatchFd() >= 0 ? 3 : 2, wake ? &timeout : nullptr, nullptr);
    if (ready < 0 && errno != EINTR) {
      Say("poll failed");
      break;
    }
    now = NowMicros();
    const Millis nowMs = now / 1000;

    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info{};
      // Drains every pending signal. SIGUSR1 drops the queued output before the boot loader's
      // output is queued. SIGINT and SIGTERM end the loop once this turn is done.
      while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGUSR1) {
          writer.Clear();
          queue(device.RestartIntoBootLoader(), now);
        } else {
          running = false;
        }
      }
    }
    if (link.WatchFd() >= 0 && (fds[2].revents & POLLIN)) {
      const auto openings = link.ReadWatch();
      for (int i = 0; i < openings.opened; ++i) device.PortOpened(nowMs);
      for (int i = 0; i < openings.closed; ++i) device.PortClosed();
      // The count of openings can fall behind (the system merges like events
      // that arrive together), so who still holds the port decides.
      if (openings.closed > 0 && (device.Openers() == 0 || FindPortHolders(link.SlaveFd()).empty()))
        link.ReleaseExclusive();
    }
    // POLLHUP and POLLERR are included so that a hang-up is read and shows up as input.failed.
    if (fds[1].revents & (POLLIN | POLLPRI | POLLHUP | POLLERR)) {
      const PtyLink::Input input = link.Read();
      if (input.purged) device.LinePurged(nowMs);
      if (!input.data.empty()) {
        std::string data = input.data;
        // Bytes sent at the wrong line settings are garbled from the tool's frame into the
        // terminal's, and can come out empty.
        if (const auto tool = mismatch()) data = ReceiveAcross(data, *tool, ownFrame);
        if (!data.empty()) {
          // Delivered in the same turn, so unpaced input reaches the terminal without waiting for
          // the next pass through the loop.
          inbound.Put(data, now);
          deliverInput(now);
        }
      }
      if (input.failed) {
        // Cannot happen while the slave is held open; ending beats spinning on it.
        Say("the pseudo-terminal cannot be read any more; ending");
        exitCode = 1;
        running = false;
      }
    }
  }

  // Reached on every way out of the loop, so the link in the ports folder is removed whenever Run
  // returns after placing it.
  portLink.Remove();
  ::close(signals);
  Say("ended");
  return exitCode;
}

}  // namespace
}  // namespace t418::sim

// Bad arguments exit with 2 and print the usage to standard error. --help prints it to standard
// output and exits with 0. Warnings are printed but do not stop the start.
int main(int argc, char** argv) {
  using namespace t418::sim;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::vector<std::string> warnings;
  const auto options = ParseOptions(args, error, warnings);
  if (!options) {
    std::cerr << "t418-sim: " << error << "\n" << UsageText();
    return 2;
  }
  if (options->help) {
    std::cout << UsageText();
    return 0;
  }
  for (const auto& w : warnings) std::cerr << "t418-sim: " << w << "\n";
  return Run(*options);
}
