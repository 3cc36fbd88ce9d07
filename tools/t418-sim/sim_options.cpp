/*
 * Turns the program's arguments into SimOptions, one option at a time. An option may carry its
 * value after "=" or in the next argument. Helper lambdas check each kind of value (free text,
 * flag, bounded count, command word) and put the first mistake into error, which ends the parse.
 * Command words are upper-cased and looked up in the terminal's command table; unknown ones are
 * still taken and only produce a warning. Identity values are checked by the value syntax checks,
 * which can also add warnings.
 */
#include "t418-sim/sim_options.h"

#include "t418-sim/sim_identity.h"
#include "t418-sim/value_syntax.h"

namespace t418::sim {
namespace {

// Only plain decimal digits are accepted, so a sign, a space or an empty text fails. Nine digits
// at most keeps the value below 1,000,000,000, which fits in a long before it is compared with
// max. Example: "0100" gives 100; "-1" gives nullopt.
std::optional<int> ParseCount(const std::string& text, int max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > max) return std::nullopt;
  return static_cast<int>(value);
}

// Only ASCII a to z are changed; every other byte stays as it is.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

std::string UsageText() {
  return "usage: t418-sim [options]\n"
         "Plays a T418 terminal on a pseudo-terminal. Prints the port's path as the\n"
         "first line, links it as NAME in the t418-ports folder of the runtime folder,\n"
         "and serves until SIGINT or SIGTERM. SIGUSR1 restarts it into the boot loader.\n"
         "  --name NAME          name of the link (default ttySIM0)\n"
         "  --bootloader         start in the boot loader\n"
         "  --firmware-out FILE  store a received firmware image there\n"
         "  --start-in-data-mode start (and restart) in data mode\n"
         "  --config FILE        load the settings from FILE (NAME=value lines); never\n"
         "                       written\n"
         "  --state FILE         load the settings from FILE if it exists (after\n"
         "                       --config), write them there at start and after every\n"
         "                       change\n"
         "  --log FILE           append every received command line\n"
         "  --hdver TEXT         the hardware version (default V2.0.0)\n"
         "  --imei DIGITS        the IMEI it reports (default: made from NAME, so each\n"
         "                       name is another terminal; give two simulators one\n"
         "                       IMEI to stage a duplicate)\n"
         "  --iccid DIGITS       the SIM card's ICCID (default: made from NAME)\n"
         "  --sn TEXT            the serial number (default: made from NAME)\n"
         "  --latency MS         wait before each reply\n"
         "  --baud N             pace the line at N baud (10 bits a byte), what the\n"
         "                       program sends and what it gets; a program\n"
         "                       that sets the port to another rate or to other than\n"
         "                       8 data bits without parity sends and reads garbage\n"
         "  --unpaced-input      with --baud: take what the program sends at once and\n"
         "                       pace only the output\n"
         "  --adapter-latency MS hold the bytes in both directions as a USB serial\n"
         "                       adapter's latency timer does: until MS have passed\n"
         "                       since the first byte held, or 62 bytes are held\n"
         "  --any-line           with --baud: take any line settings as the right ones\n"
         "  --silent NAME        never answer this command (repeatable)\n"
         "  --error NAME         answer this command with +ERR:5 (repeatable)\n"
         "  --unreadable NAME    answer a query of this command with +ERR:5 and take\n"
         "                       its settings (repeatable)\n"
         "  --split NAME         answer this command in two writes 300 ms apart (repeatable)\n"
         "  --nak-every N        answer the first arrival of every N-th packet NAK\n"
         "  --boot-answer-c      answer every XModem packet with \"C\" (a boot loader\n"
         "                       that never takes a packet)\n"
         "  --forgetful          answer OK to every setting and keep none of them\n"
         "  --chunk N            send every reply in pieces of N bytes\n"
         "  --chunk-gap MS       the pause between those pieces (default 10)\n"
         "  --csq-walk           answer AT+CSQ with a random walk of the RSSI (0-31)\n"
         "  --csq-seed N         the walk's seed (default 1): the same seed, the same walk\n"
         "  --csq-unknown N      with --csq-walk: every Nth answer is 99 (not known)\n"
         "  --help               this text\n";
}

std::optional<SimOptions> ParseOptions(const std::vector<std::string>& args, std::string& error,
                                       std::vector<std::string>& warnings) {
  SimOptions options;
  // The value lambda advances i when it takes the following argument, so the loop skips over
  // consumed values.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> inlineValue;
    // Only arguments that start with "--" are split, and they are split at the first "=". Example:
    // "--name=a=b" gives the option "--name" with the value "a=b". "-h=x" is not split and is
    // reported as unknown.
    if (const auto eq = option.find('='); option.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = option.substr(eq + 1);
      option.resize(eq);
    }
    // Without an inline value, the next argument is taken whatever it looks like. Example: "--log
    // --silent" logs to a file named "--silent".
    auto value = [&](std::string& out) {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = option + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // A flag given with "=", such as "--bootloader=yes", is a mistake.
    auto flag = [&]() {
      if (inlineValue) {
        error = option + " takes no value";
        return false;
      }
      return true;
    };
    // Example: "--chunk=" yields an empty text, which ParseCount rejects, so the message names the
    // range 0 to 1000000 and the empty value.
    auto count = [&](int& out, int max) {
      std::string text;
      if (!value(text)) return false;
      const auto parsed = ParseCount(text, max);
      if (!parsed) {
        error = option + " needs a whole number from 0 to " + std::to_string(max) + ", not \"" +
                text + "\"";
        return false;
      }
      out = *parsed;
      return true;
    };
    // Words are stored upper-cased, so "--silent csq" matches the command CSQ. The set ignores
    // repeats, and an unknown word is inserted even though it can never match a command.
    auto word = [&](std::set<std::string, std::less<>>& out) {
      std::string text;
      if (!value(text)) return false;
      if (text.empty()) {
        error = option + " needs a command word";
        return false;
      }
      text = Upper(text);
      if (FindSpec(text) == nullptr)
        warnings.push_back(option + " " + text + ": the terminal knows no such command");
      out.insert(text);
      return true;
    };

    bool ok = true;
    // The name becomes a file in the ports folder, so a "/" or the names "." and ".." are refused;
    // these would place the link outside that folder or on the folder itself.
    if (option == "--name") {
      ok = value(options.name);
      if (ok && (options.name.empty() || options.name.find('/') != std::string::npos ||
                 options.name == "." || options.name == "..")) {
        error = "--name needs a plain file name, not \"" + options.name + "\"";
        ok = false;
      }
    } else if (option == "--latency") {
      ok = count(options.latencyMs, 60000);
    } else if (option == "--baud") {
      ok = count(options.baud, 4000000);
    } else if (option == "--adapter-latency") {
      ok = count(options.adapterLatencyMs, 1000);
    } else if (option == "--unpaced-input") {
      // The assignment runs only when flag() succeeds, and it yields true, so ok is true exactly
      // when the flag was written correctly.
      ok = flag() && (options.unpacedInput = true);
    } else if (option == "--nak-every") {
      ok = count(options.nakEvery, 1000000);
    } else if (option == "--start-in-data-mode") {
      ok = flag() && (options.startInDataMode = true);
    } else if (option == "--any-line") {
      ok = flag() && (options.anyLine = true);
    } else if (option == "--forgetful") {
      ok = flag() && (options.forgetful = true);
    } else if (option == "--boot-answer-c") {
      ok = flag() && (options.bootAnswerC = true);
    } else if (option == "--chunk") {
      ok = count(options.chunk, 1000000);
    } else if (option == "--chunk-gap") {
      ok = count(options.chunkGapMs, 60000);
    } else if (option == "--bootloader") {
      ok = flag() && (options.bootLoader = true);
    } else if (option == "--csq-walk") {
      ok = flag() && (options.csqWalk = true);
    } else if (option == "--csq-seed") {
      // The upper bound is the largest int, so the parsed seed always fits in csqSeed.
      ok = count(options.csqSeed, 2147483647);
    } else if (option == "--csq-unknown") {
      ok = count(options.csqUnknownEvery, 1000000);
    } else if (option == "--help" || option == "-h") {
      ok = flag() && (options.help = true);
    } else if (option == "--silent") {
      ok = word(options.silent);
    } else if (option == "--error") {
      ok = word(options.error);
    } else if (option == "--unreadable") {
      ok = word(options.unreadable);
    } else if (option == "--split") {
      ok = word(options.split);
    } else if (option == "--config") {
      ok = value(options.configFile);
    } else if (option == "--state") {
      ok = value(options.stateFile);
    } else if (option == "--log") {
      ok = value(options.logFile);
    } else if (option == "--firmware-out") {
      ok = value(options.firmwareOut);
    } else if (option == "--hdver") {
      ok = value(options.hardwareVersion);
    } else if (option == "--imei" || option == "--iccid") {
      std::string& target = option == "--imei" ? options.imei : options.iccid;
      std::string warning;
      ok = value(target);
      if (ok) error = option == "--imei" ? CheckImei(target, warning) : CheckIccid(target, warning);
      ok = ok && error.empty();
      if (!warning.empty()) warnings.push_back(warning);
    } else if (option == "--sn") {
      ok = value(options.sn);
      if (ok) error = CheckSerialNumber(options.sn);
      ok = ok && error.empty();
    } else {
      // The message quotes the argument as it was given, "=value" included.
      error = "unknown option \"" + args[i] + "\"";
      ok = false;
    }
    // The first mistake stops the parse, and later arguments are not looked at. A later
    // single-valued option overwrites an earlier one, while repeated command words accumulate.
    if (!ok) return std::nullopt;
  }
  return options;
}

}  // namespace t418::sim
