/*
 * Reads the value of a signal strength report into an RSSI, and maps an RSSI to dBm, to a quality
 * band and to that band's catalogue name. ParseSignalReport checks each comma part through
 * SmallNumber, and the other functions take the RSSI it returns; none of them keeps state.
 */
#include "session/signal_rules.h"

namespace t418 {
namespace {

// Only spaces and tabs count as blank, so any other whitespace is left in and makes the number
// invalid.
bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal number of one to three digits and nothing else.
std::optional<int> SmallNumber(std::string_view text) {
  text = Trimmed(text);
  // More than three characters can never be a valid value, so "1234" is refused before the loop,
  // and number can never exceed 999.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

std::optional<int> ParseSignalReport(std::string_view value) {
  const std::size_t comma = value.find(',');
  // Without a comma, substr(0, npos) takes the whole value, so "24" parses as 24 with no error
  // rate part to check.
  const auto rssi = SmallNumber(value.substr(0, comma));
  if (!rssi || (*rssi > kRssiMax && *rssi != kRssiUnknown)) return std::nullopt;
  if (comma != std::string_view::npos) {
    // The bit error rate: 0–7 or 99; it is not shown, but a value that is not
    // one makes the whole report doubtful.
    const auto ber = SmallNumber(value.substr(comma + 1));
    if (!ber || (*ber > 7 && *ber != 99)) return std::nullopt;
  }
  return rssi;
}

std::optional<int> RssiToDbm(int rssi) {
  if (rssi < 0 || rssi > kRssiMax) return std::nullopt;
  // RSSI 24 gives -113 + 48 = -65 dBm.
  return -113 + 2 * rssi;
}

SignalQuality QualityOf(int rssi) {
  if (rssi < 0 || rssi > kRssiMax) return SignalQuality::Unknown;
  // 99 and anything else outside 0–31 already went to Unknown; 12 is not below 10 but is below 15,
  // so it is Ok.
  if (rssi < 10) return SignalQuality::Marginal;
  if (rssi < 15) return SignalQuality::Ok;
  if (rssi < 20) return SignalQuality::Good;
  return SignalQuality::Excellent;
}

const char* QualityTextName(SignalQuality quality) {
  switch (quality) {
    case SignalQuality::Marginal: return "signal_Marginal";
    case SignalQuality::Ok: return "signal_Ok";
    case SignalQuality::Good: return "signal_Good";
    case SignalQuality::Excellent: return "signal_Excellent";
    case SignalQuality::Unknown: break;
  }
  return "signal_Unknown";
}

}  // namespace t418
