// Formats X11 failures the way commands report them to the page.
#include "platform/xcb/x11_error_text.hpp"

#include <array>
#include <system_error>

namespace pavrin_lib::platform::xcb {

namespace {

// Indexed by error code; entry 0 is unused.
constexpr std::array<std::string_view, 18> kCoreErrorNames = {
    "",       "Request",  "Value",    "Window", "Pixmap",   "Atom",           "Cursor",
    "Font",   "Match",    "Drawable", "Access", "Alloc",    "Colormap",       "GContext",
    "IDChoice", "Name",   "Length",   "Implementation",
};

// Indexed by major opcode, from the core protocol's request table; empty entries are unused opcodes.
constexpr std::array<std::string_view, 128> kCoreRequestNames = {
    "",
    "CreateWindow", "ChangeWindowAttributes", "GetWindowAttributes", "DestroyWindow", "DestroySubwindows",
    "ChangeSaveSet", "ReparentWindow", "MapWindow", "MapSubwindows", "UnmapWindow",
    "UnmapSubwindows", "ConfigureWindow", "CirculateWindow", "GetGeometry", "QueryTree",
    "InternAtom", "GetAtomName", "ChangeProperty", "DeleteProperty", "GetProperty",
    "ListProperties", "SetSelectionOwner", "GetSelectionOwner", "ConvertSelection", "SendEvent",
    "GrabPointer", "UngrabPointer", "GrabButton", "UngrabButton", "ChangeActivePointerGrab",
    "GrabKeyboard", "UngrabKeyboard", "GrabKey", "UngrabKey", "AllowEvents",
    "GrabServer", "UngrabServer", "QueryPointer", "GetMotionEvents", "TranslateCoordinates",
    "WarpPointer", "SetInputFocus", "GetInputFocus", "QueryKeymap", "OpenFont",
    "CloseFont", "QueryFont", "QueryTextExtents", "ListFonts", "ListFontsWithInfo",
    "SetFontPath", "GetFontPath", "CreatePixmap", "FreePixmap", "CreateGC",
    "ChangeGC", "CopyGC", "SetDashes", "SetClipRectangles", "FreeGC",
    "ClearArea", "CopyArea", "CopyPlane", "PolyPoint", "PolyLine",
    "PolySegment", "PolyRectangle", "PolyArc", "FillPoly", "PolyFillRectangle",
    "PolyFillArc", "PutImage", "GetImage", "PolyText8", "PolyText16",
    "ImageText8", "ImageText16", "CreateColormap", "FreeColormap", "CopyColormapAndFree",
    "InstallColormap", "UninstallColormap", "ListInstalledColormaps", "AllocColor", "AllocNamedColor",
    "AllocColorCells", "AllocColorPlanes", "FreeColors", "StoreColors", "StoreNamedColor",
    "QueryColors", "LookupColor", "CreateCursor", "CreateGlyphCursor", "FreeCursor",
    "RecolorCursor", "QueryBestSize", "QueryExtension", "ListExtensions", "ChangeKeyboardMapping",
    "GetKeyboardMapping", "ChangeKeyboardControl", "GetKeyboardControl", "Bell", "ChangePointerControl",
    "GetPointerControl", "SetScreenSaver", "GetScreenSaver", "ChangeHosts", "ListHosts",
    "SetAccessControl", "SetCloseDownMode", "KillClient", "RotateProperties", "ForceScreenSaver",
    "SetPointerMapping", "GetPointerMapping", "SetModifierMapping", "GetModifierMapping", "",
    "", "", "", "", "",
    "", "NoOperation",
};

// A present name is quoted inside Some(...), so MapWindow becomes Some("MapWindow"), while an
// empty optional becomes the bare word None. Both name fields of the protocol error text go
// through here and so share one form.
std::string optional_name(const std::optional<std::string>& name) {
  if (!name) return "None";
  return "Some(\"" + *name + "\")";
}

// Prints the fields in a fixed order on a single line, giving the error both by name and by
// number: code 3 yields "error_kind: Window, error_code: 3".
std::string protocol_error_text(const X11ProtocolError& error) {
  // std::to_string promotes the 8-bit codes to int, so they appear as decimal digits; streaming or
  // appending a std::uint8_t directly would produce a character instead.
  return "X11 error X11Error { error_kind: " + x11_error_kind(error.error_code) +
         ", error_code: " + std::to_string(error.error_code) + ", sequence: " + std::to_string(error.sequence) +
         ", bad_value: " + std::to_string(error.bad_value) + ", minor_opcode: " + std::to_string(error.minor_opcode) +
         ", major_opcode: " + std::to_string(error.major_opcode) +
         ", extension_name: " + optional_name(error.extension_name) +
         ", request_name: " + optional_name(error.request_name) + " }";
}

// Only the Io kind reads os_error. The other kinds map to a fixed sentence, so a value left in
// os_error has no effect on them.
std::string connection_failure_text(const X11ConnectionFailure& failure) {
  // The switch has no default, which lets a compiler with enum warnings point out a newly added
  // kind that has no text yet.
  switch (failure.kind) {
    case X11ConnectionFailureKind::UnknownError: return "Unknown connection error";
    case X11ConnectionFailureKind::UnsupportedExtension: return "Unsupported extension";
    case X11ConnectionFailureKind::MaximumRequestLengthExceeded: return "Maximum request length exceeded";
    case X11ConnectionFailureKind::FdPassingFailed: return "FD passing failed";
    case X11ConnectionFailureKind::InsufficientMemory: return "Insufficient memory";
    case X11ConnectionFailureKind::InsufficientData: return "Insufficient data was provided";
    case X11ConnectionFailureKind::ConversionFailed: return "A value conversion failed due to out of range data";
    case X11ConnectionFailureKind::ExpressionOverflow:
      return "An expression could not be computed, e.g. due to overflow";
    case X11ConnectionFailureKind::InvalidEnumValue: return "A value could not be parsed into an enumeration";
    case X11ConnectionFailureKind::MissingFileDescriptors: return "Missing file descriptors";
    // os_error is an errno value, and the generic category is the one that maps those to messages.
    // connection_failure fills it with a non-zero code, falling back to ECONNRESET, so failures
    // built there do not read as success.
    case X11ConnectionFailureKind::Io: return std::generic_category().message(failure.os_error);
  }
  // Reached only when kind holds a number outside the enumerators; without this return, control
  // would run off the end of a function that must yield a string.
  return "Unknown connection error";
}

}  // namespace

// The table has 18 entries, so codes 1 to 17 get a name: 3 gives "Window" and 17 gives
// "Implementation". Code 0 and codes from 18 up keep their number, as in "Unknown(0)" or
// "Unknown(128)".
std::string x11_error_kind(std::uint8_t error_code) {
  // Excluding 0 matters because its table entry is empty and would leave error_kind blank. The
  // upper bound has to hold before the array is indexed.
  if (error_code >= 1 && error_code < kCoreErrorNames.size()) return std::string(kCoreErrorNames[error_code]);
  return "Unknown(" + std::to_string(error_code) + ")";
}

// The returned view points at a string literal in a static table, so it stays valid for the whole
// run and callers need not copy it. Opcode 8 gives "MapWindow", while 120 to 126 have empty
// entries and give none.
std::optional<std::string_view> core_request_name(std::uint8_t major_opcode) {
  // The size test must stay first: || stops there for an opcode such as 140, which would otherwise
  // index past the 128 entries.
  if (major_opcode >= kCoreRequestNames.size() || kCoreRequestNames[major_opcode].empty()) return std::nullopt;
  return kCoreRequestNames[major_opcode];
}

// Picks the formatter by which alternative the variant holds. A third alternative in X11Failure
// would need its own branch here, since the last line assumes that whatever is not a protocol
// error is a connection failure.
std::string x11_error_text(const X11Failure& failure) {
  if (const auto* error = std::get_if<X11ProtocolError>(&failure)) return protocol_error_text(*error);
  return connection_failure_text(std::get<X11ConnectionFailure>(failure));
}

}  // namespace pavrin_lib::platform::xcb
