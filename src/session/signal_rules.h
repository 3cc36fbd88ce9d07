#pragma once
// The rules of the terminal's signal strength report ("+CSQ: RSSI,BER"): the
// value read from a report, RSSI as dBm, and the quality words installers use.
// Pure functions, no state.
#include <optional>
#include <string_view>

namespace t418 {

// RSSI 99: the terminal does not know the strength (no sample value).
inline constexpr int kRssiUnknown = 99;
inline constexpr int kRssiMax = 31;

// The RSSI of a CSQ report's value ("24,99", " 24,99", "24"): 0–31 or 99;
// nullopt for anything else (not a number, out of range, a bad error rate part).
std::optional<int> ParseSignalReport(std::string_view value);

// RSSI 0–31 as dBm: -113 + 2·RSSI (0 is -113 dBm or less, 31 is -51 dBm or
// more); nullopt for 99 or anything outside 0–31.
std::optional<int> RssiToDbm(int rssi);

// The usual bands of a CSQ value.
enum class SignalQuality {
  Unknown,    // 99 (or not a value)
  Marginal,   // 0–9   (-113 … -95 dBm)
  Ok,         // 10–14 (-93 … -85 dBm)
  Good,       // 15–19 (-83 … -75 dBm)
  Excellent,  // 20–31 (-73 … -51 dBm)
};
SignalQuality QualityOf(int rssi);

// The text catalogue's name of a quality word ("signal_Good").
const char* QualityTextName(SignalQuality quality);

}  // namespace t418
