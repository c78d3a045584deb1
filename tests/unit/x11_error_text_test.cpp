// The error texts of X11 failures: protocol errors, link failures and undecodable replies.
#include "platform/xcb/x11_error_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/xcb/property_value.hpp"

namespace pavrin_lib::platform::xcb {
namespace {

// The whole text is compared, so field order, spacing and quoting all count. No kind is set here:
// the text derives it from error_code, so 3 reads Window. A name left unset prints as None, a set
// one as Some("...").
TEST(X11ErrorText, ProtocolErrorHasTheStructuredShape) {
  X11ProtocolError error;
  error.error_code = 3;
  error.sequence = 42;
  error.bad_value = 4194305;
  error.minor_opcode = 0;
  error.major_opcode = 18;
  error.request_name = "ChangeProperty";
  EXPECT_EQ(x11_error_text(error),
            "X11 error X11Error { error_kind: Window, error_code: 3, sequence: 42, bad_value: 4194305, "
            "minor_opcode: 0, major_opcode: 18, extension_name: None, request_name: Some(\"ChangeProperty\") }");
}

// 65535 and 4294967295 are the largest 16-bit and 32-bit values; read as signed numbers they would
// print as -1.
TEST(X11ErrorText, BothNamesPresentOrAbsent) {
  X11ProtocolError error;
  error.error_code = 1;
  error.sequence = 65535;
  error.bad_value = 4294967295;
  error.minor_opcode = 7;
  error.major_opcode = 140;
  EXPECT_EQ(x11_error_text(error),
            "X11 error X11Error { error_kind: Request, error_code: 1, sequence: 65535, bad_value: 4294967295, "
            "minor_opcode: 7, major_opcode: 140, extension_name: None, request_name: None }");
  // The same error is used again, so the numbers stay put and only the two names may change the
  // text. Opcodes 140 and 7 alone gave no name above.
  error.extension_name = "RANDR";
  error.request_name = "GetScreenInfo";
  EXPECT_EQ(x11_error_text(error),
            "X11 error X11Error { error_kind: Request, error_code: 1, sequence: 65535, bad_value: 4294967295, "
            "minor_opcode: 7, major_opcode: 140, extension_name: Some(\"RANDR\"), request_name: "
            "Some(\"GetScreenInfo\") }");
}

// Core error codes start at 1 and the array at 0, so code 3 is checked against names[2], "Window".
TEST(X11ErrorText, ErrorKindsOfEveryCoreCodeAndUnknownCodes) {
  const std::array<const char*, 17> names = {"Request",  "Value",  "Window", "Pixmap",   "Atom",     "Cursor",
                                             "Font",     "Match",  "Drawable", "Access", "Alloc",    "Colormap",
                                             "GContext", "IDChoice", "Name", "Length",   "Implementation"};
  for (std::size_t code = 1; code <= names.size(); ++code) {
    EXPECT_EQ(x11_error_kind(static_cast<std::uint8_t>(code)), names[code - 1]) << code;
  }
  // 0 and 18 lie just outside the core codes 1 to 17, where an off-by-one lookup would show. The
  // number is kept in the text so that an extension's error can still be told apart.
  EXPECT_EQ(x11_error_kind(0), "Unknown(0)");
  EXPECT_EQ(x11_error_kind(18), "Unknown(18)");
  EXPECT_EQ(x11_error_kind(200), "Unknown(200)");
}

TEST(X11ErrorText, CoreRequestNamesByOpcode) {
  const std::pair<std::uint8_t, const char*> known[] = {
      {1, "CreateWindow"},  {3, "GetWindowAttributes"}, {8, "MapWindow"},    {16, "InternAtom"},
      {18, "ChangeProperty"}, {19, "DeleteProperty"},   {20, "GetProperty"}, {25, "SendEvent"},
      {43, "GetInputFocus"}, {98, "QueryExtension"},    {119, "GetModifierMapping"}, {127, "NoOperation"},
  };
  for (const auto& [opcode, name] : known) {
    // Checked before the dereference below, which is undefined on an empty optional. The cast
    // makes a failure print a number, since a std::uint8_t streams as a character.
    ASSERT_TRUE(core_request_name(opcode).has_value()) << int(opcode);
    EXPECT_EQ(*core_request_name(opcode), name);
  }
  // Core opcodes run from 1 to 119 and then jump to 127, so 120 and 126 are the two ends of the
  // gap; 128 and up belong to extensions.
  for (std::uint8_t unused : {0, 120, 126, 128, 255}) EXPECT_FALSE(core_request_name(unused).has_value()) << int(unused);
}

TEST(X11ErrorText, ConnectionFailureTexts) {
  using Kind = X11ConnectionFailureKind;
  const std::pair<Kind, const char*> texts[] = {
      {Kind::UnknownError, "Unknown connection error"},
      {Kind::UnsupportedExtension, "Unsupported extension"},
      {Kind::MaximumRequestLengthExceeded, "Maximum request length exceeded"},
      {Kind::FdPassingFailed, "FD passing failed"},
      {Kind::InsufficientMemory, "Insufficient memory"},
      {Kind::InsufficientData, "Insufficient data was provided"},
      {Kind::ConversionFailed, "A value conversion failed due to out of range data"},
      {Kind::ExpressionOverflow, "An expression could not be computed, e.g. due to overflow"},
      {Kind::InvalidEnumValue, "A value could not be parsed into an enumeration"},
      {Kind::MissingFileDescriptors, "Missing file descriptors"},
  };
  for (const auto& [kind, text] : texts) EXPECT_EQ(x11_error_text(X11ConnectionFailure{kind}), text);
  // An Io failure takes its text from the errno stored with it. The expected text comes from
  // strerror because its wording depends on the C library and locale.
  EXPECT_EQ(x11_error_text(X11ConnectionFailure{Kind::Io, EPIPE}), std::strerror(EPIPE));
  EXPECT_EQ(x11_error_text(X11ConnectionFailure{Kind::Io, ECONNREFUSED}), std::strerror(ECONNREFUSED));
}

// The bytes needed are the item count times format / 8, and exactly that many are returned: 2
// items of 32 bits take all 8 bytes here, while 3 would need 12.
TEST(PropertyValue, AnnouncedLengthMustBeReceived) {
  const std::array<std::uint8_t, 8> data = {1, 0, 0, 0, 2, 0, 0, 0};
  // 32-bit: two items fit, three do not.
  auto two = property_value_bytes(32, 2, data);
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->size(), 8u);
  auto three = property_value_bytes(32, 3, data);
  ASSERT_FALSE(three.has_value());
  EXPECT_EQ(x11_error_text(three.error()), "Insufficient data was provided");
  // Padding beyond the announced length is not part of the value.
  auto five_bytes = property_value_bytes(8, 5, data);
  ASSERT_TRUE(five_bytes.has_value());
  EXPECT_EQ(five_bytes->size(), 5u);
  // Five 16-bit items need 10 bytes and only 8 came.
  EXPECT_FALSE(property_value_bytes(16, 5, data).has_value());
  // An absent property announces nothing.
  auto absent = property_value_bytes(0, 0, {});
  // Format 0 with no items succeeds with an empty value, so a caller can tell an absent property
  // from a reply cut short.
  ASSERT_TRUE(absent.has_value());
  EXPECT_TRUE(absent->empty());
  // value_len × 4 must not wrap around.
  EXPECT_FALSE(property_value_bytes(32, 0x40000001u, data).has_value());
}

// The 11 bytes hold two whole items and 3 bytes over, and the remainder is dropped rather than
// read as a third item.
TEST(PropertyValue, U32ItemsOnlyFromFormat32) {
  std::array<std::uint8_t, 11> bytes{};
  const std::uint32_t values[2] = {0xDEADBEEF, 7};
  // Copied in the host's byte order, which is how the items are expected to be read back.
  std::memcpy(bytes.data(), values, sizeof values);
  EXPECT_EQ(property_u32_items(32, bytes), (std::vector<std::uint32_t>{0xDEADBEEF, 7}));
  // Other formats give an empty list even though the bytes would be enough for two 32-bit items.
  EXPECT_TRUE(property_u32_items(8, bytes).empty());
  EXPECT_TRUE(property_u32_items(16, bytes).empty());
  // Three bytes are less than one item, so the list is empty and nothing past the end is read.
  EXPECT_TRUE(property_u32_items(32, std::span(bytes).first(3)).empty());
}

}  // namespace
}  // namespace pavrin_lib::platform::xcb
