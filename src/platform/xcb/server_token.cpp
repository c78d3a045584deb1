// The server token as a STRING property on the root window, appended once and read back.
#include "platform/xcb/server_token.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>

#include "os/system_reason.hpp"
#include "platform/xcb/xcb_requests.hpp"

namespace pavrin_lib::platform::xcb {

namespace {

// Claiming and reading both intern this one name, so they look at the same root property.
constexpr std::string_view kTokenProperty = "_PAVRIN_SERVER_TOKEN";

// Draws 16 random bytes and spells each as two digits, giving the 32 digits first_token expects.
std::expected<std::string, std::string> random_token() {
  std::array<unsigned char, kServerTokenLength / 2> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    // getrandom may hand over fewer bytes than asked for, so each call fills only what is left,
    // starting at got.
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    // A signal that arrives before any byte was delivered is no failure, so the call is simply
    // repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected("无法生成 X 服务器标记：" + os::system_reason(errno) + "。");
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    // High half first: the byte 0x3F becomes "3f".
    token += kDigits[byte >> 4];
    token += kDigits[byte & 0xF];
  }
  return token;
}

// The first token on the root; none when the property is missing, of another type, or too short.
std::expected<std::optional<std::string>, std::string> first_token(const X11Connection& conn, Atom property) {
  // The length counts 32-bit units, so 32 / 4 = 8 units cover exactly one token, and tokens
  // appended behind it are not fetched.
  auto reply = get_property(conn, conn.root(), property, XCB_ATOM_STRING, kServerTokenLength / 4);
  if (!reply) return failure_text(reply.error());
  // An unsuitable value counts as no token rather than as an error; only a failed request is
  // reported as one.
  if (reply->type != XCB_ATOM_STRING || reply->format != 8 || reply->value.size() < kServerTokenLength) {
    return std::optional<std::string>();
  }
  return std::optional<std::string>(std::string(reply->value.begin(), reply->value.begin() + kServerTokenLength));
}

}  // namespace

std::expected<std::string, std::string> claim_server_token(const X11Connection& conn) {
  auto property = intern_atom(conn, kTokenProperty);
  if (!property) return failure_text(property.error());
  auto present = first_token(conn, *property);
  if (!present) return std::unexpected(present.error());
  // The outer value is the request's success, the inner one the token; a token already there ends
  // the claim without writing.
  if (*present) return **present;

  auto ours = random_token();
  if (!ours) return std::unexpected(ours.error());
  // Appending rather than replacing: whoever came first keeps the front place, and everyone reads that.
  errno = 0;
  const auto cookie = xcb_change_property_checked(conn.link(), XCB_PROP_MODE_APPEND, conn.root(), *property,
                                                  XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(ours->size()),
                                                  ours->data());
  if (auto appended = confirm_and_flush(conn, cookie, "ChangeProperty"); !appended) {
    return std::unexpected(appended.error());
  }
  // Our own token must not be returned directly. If two processes append at once, the property
  // holds 64 bytes and both have to take the first 32, which belong to only one of them.
  auto first = first_token(conn, *property);
  if (!first) return std::unexpected(first.error());
  if (!*first) return std::unexpected(std::string("无法在 X 服务器上留下标记。"));
  return **first;
}

// Never writes, so an empty result leaves the server without a token.
std::expected<std::optional<std::string>, std::string> read_server_token(const X11Connection& conn) {
  auto property = intern_atom(conn, kTokenProperty);
  if (!property) return failure_text(property.error());
  return first_token(conn, *property);
}

}  // namespace pavrin_lib::platform::xcb
