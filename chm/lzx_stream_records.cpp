/*
 * Picks little-endian fields at fixed offsets out of two raw records; the control data's sizes are
 * also scaled from frames to bytes and judged.
 */
#include "chm/lzx_stream_records.h"

#include "little_endian.h"

namespace {

constexpr uint32_t kControlDataVersionInFrames = 2;

}  // namespace

LzxControlData DecodeLzxControlData(std::string_view bytes) {
  LzxControlData control;
  control.resetInterval = U32At(bytes, 0x0C);
  control.windowSize = U32At(bytes, 0x10);
  control.windowsPerReset = U32At(bytes, 0x14);
  if (U32At(bytes, 0x08) == kControlDataVersionInFrames) {
    control.resetInterval *= kLzxFrameBytes;  // wraps as chmlib's 32-bit fields do
    control.windowSize *= kLzxFrameBytes;
  }
  // A windowSize of 1 is not zero but halves to 0, so half is tested before the remainder is
  // taken; ResetFrames later divides by the same half.
  const uint32_t half = control.windowSize / 2;
  control.accepted = control.windowSize != 0 && control.resetInterval != 0 && half != 0 &&
                     control.resetInterval % half == 0 && bytes.substr(4, 4) == "LZXC";
  return control;
}

ResetTableHeader DecodeResetTableHeader(std::string_view bytes) {
  return ResetTableHeader{U32At(bytes, 0),     U32At(bytes, 4),     U32At(bytes, 8),     U32At(bytes, 0x0C),
                          U64At(bytes, 0x10), U64At(bytes, 0x18), U64At(bytes, 0x20)};
}
