// The one conversion of X11 failures into the texts commands return; a pure function over plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pavrin_lib::platform::xcb {

// A protocol error as the server reported it.
struct X11ProtocolError {
  std::uint8_t error_code = 0;
  std::uint16_t sequence = 0;
  std::uint32_t bad_value = 0;
  std::uint16_t minor_opcode = 0;
  std::uint8_t major_opcode = 0;
  std::optional<std::string> extension_name;
  std::optional<std::string> request_name;
};

enum class X11ConnectionFailureKind {
  UnknownError,
  UnsupportedExtension,
  MaximumRequestLengthExceeded,
  FdPassingFailed,
  InsufficientMemory,
  InsufficientData,  // a reply that cannot be decoded
  ConversionFailed,
  ExpressionOverflow,
  InvalidEnumValue,
  MissingFileDescriptors,
  Io,
};

// A failure of the link itself, or of decoding what came over it.
struct X11ConnectionFailure {
  X11ConnectionFailureKind kind = X11ConnectionFailureKind::UnknownError;
  int os_error = 0;  // errno of an Io failure
};

using X11Failure = std::variant<X11ProtocolError, X11ConnectionFailure>;

std::string x11_error_text(const X11Failure& failure);

// Core error name without its Bad prefix; "Unknown(code)" for codes the core protocol does not define
// (extension errors included, since this layer never asks which extension owns a code).
std::string x11_error_kind(std::uint8_t error_code);

// Name of a core request (major opcodes 1..127); none for unused and extension opcodes.
std::optional<std::string_view> core_request_name(std::uint8_t major_opcode);

}  // namespace pavrin_lib::platform::xcb
