#pragma once
// The way from one side of the line to the other as time: bytes put in come
// out when a serial line at the given speed would have carried them (10 bits a
// byte, one after another), and, with a hold time, the way a USB serial
// adapter's latency timer holds them: what came off the line waits in the
// adapter's buffer until the timer, started by the first byte in the buffer,
// runs out, or until the buffer holds a full USB packet's payload (62 bytes;
// FTDI adapters send 64-byte packets with 2 status bytes). Without speed and
// hold the bytes come out at once.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace t418::sim {

using Micros = std::int64_t;

class WireDelay {
 public:
  static constexpr std::size_t kAdapterPayload = 62;
  static constexpr Micros kBatchMicros = 1000;

  // baud 0: no line time; holdMs 0: no adapter hold.
  WireDelay(int baud, int holdMs);

  bool Immediate() const { return byteTime_ == 0 && hold_ == 0; }
  Micros ByteTime() const { return byteTime_; }

  // Bytes that reached this end of the way at `at`.
  void Put(std::string_view bytes, Micros at);
  // Removes and returns the bytes that are through by now, in order.
  std::string Take(Micros now);
  // When the next batch is through: the bytes due within about a millisecond
  // of the first one on the way, as a UART's buffer hands them over (a whole
  // adapter buffer at once); nullopt when none is on the way.
  std::optional<Micros> NextRelease() const;
  std::size_t OnTheWay() const { return bytes_.size(); }

 private:
  struct TimedByte {
    Micros due;
    char byte;
  };

  static constexpr std::size_t kMaxLook = 256;  // bytes looked at for the end of a batch

  Micros byteTime_;
  Micros hold_;
  std::deque<TimedByte> bytes_;
  Micros lineFreeAt_ = 0;  // when the line has carried the last byte put in
  // The adapter's buffer: how many of the last bytes sit in it, and when its timer runs out.
  std::size_t buffered_ = 0;
  Micros bufferDue_ = 0;
};

}  // namespace t418::sim
