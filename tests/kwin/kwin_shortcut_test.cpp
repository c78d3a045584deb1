// Global shortcuts under KWin's Wayland session: the plugin's key grabs go through kglobalaccel, and
// keys pressed as a keyboard would reach them.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/global_shortcut/key_grabs.hpp"
#include "shell/shortcut_text/syntax.hpp"
#include "support/kwin_desktop.hpp"

namespace pavrin_test {
namespace {

using pavrin_lib::shell::KeyGrabs;
using pavrin_lib::shell::Shortcut;

// Serves both as the identifier given to the grabs in application() and as the component asked
// about in actions(). The two must stay equal, or the tests would look up a component the grabs
// never used and find it empty.
constexpr const char* kComponent = "org.pavrin.test.Shortcuts";
constexpr const char* kOtherComponent = "org.pavrin.test.Other";

// Linux input key codes (linux/input-event-codes.h).
constexpr std::uint32_t kLeftControl = 29, kLeftShift = 42, kLeftAlt = 56, kLeftMeta = 125;
constexpr std::uint32_t kKeyK = 37, kKeyL = 38, kF2 = 60, kDigit1 = 2;

// A text the parser refuses ends the test with the parser's own message, so a mistyped case is not
// mistaken for a failed grab.
Shortcut parsed(const std::string& text) {
  auto shortcut = pavrin_lib::shell::parse_shortcut(text);
  if (!shortcut) throw std::runtime_error(shortcut.error());
  return *shortcut;
}

// One event of one shortcut. The id, not the text, says which, so a test compares it with
// parsed(text).id().
struct Heard {
  std::uint64_t id;
  bool pressed;
};

// What the grabs' listener hears, on their thread, for the test's thread to wait for.
class Presses {
 public:
  // The closure keeps a bare pointer to this object, so the Presses must outlive the grabs that
  // call it.
  KeyGrabs::Listener listener() {
    return [this](const Shortcut& shortcut, bool pressed) {
      std::lock_guard lock(mutex_);
      heard_.push_back({shortcut.id(), pressed});
      changed_.notify_all();
    };
  }

  // Hands out events oldest first, one per call, so a press is read before its release. An event
  // that came before the call is returned at once, because the predicate is checked before
  // waiting; nullopt means the patience ran out.
  std::optional<Heard> next(std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, patience, [&] { return !heard_.empty(); })) return std::nullopt;
    Heard first = heard_.front();
    heard_.pop_front();
    return first;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Heard> heard_;
};

// kglobalaccel as another program, and KDE's settings, see it: on a connection of the test's own.
class KGlobalAccel {
 public:
  // The address is read here, so the session bus must already be in the environment. The
  // connection is private rather than GLib's shared one, which is why the destructor can close it
  // without cutting off other users in this process.
  KGlobalAccel() {
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) throw std::runtime_error(error->message);
  }
  ~KGlobalAccel() {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  // Registers the combination for a component, as its program would; answers the key granted.
  int take(const std::string& component, const std::string& action, int qt_key) {
    // kglobalaccel names an action by four strings: component, action, and the readable name of
    // each. The readable ones repeat the first two here, and the null ends the array for the ^as
    // format.
    const char* id[] = {component.c_str(), action.c_str(), component.c_str(), action.c_str(), nullptr};
    call("/kglobalaccel", "org.kde.KGlobalAccel", "doRegister", g_variant_new("(^as)", id), nullptr);
    // A key sequence travels as an array of four integers. The tests use a single key, so it goes
    // first and the other three places are 0.
    GVariant* answer = call("/kglobalaccel", "org.kde.KGlobalAccel", "setShortcutKeys",
                            g_variant_new_parsed("(%^as, [([%i, 0, 0, 0],)], %u)", id, qt_key, 6u),
                            G_VARIANT_TYPE("(a(ai))"));
    GVariantIter* sequences = nullptr;
    g_variant_get(answer, "(a(ai))", &sequences);
    GVariantIter* keys = nullptr;
    // Stays 0 when the answer holds no sequence, which cannot equal a requested key, so a caller
    // comparing the two sees the refusal.
    int granted = 0;
    if (g_variant_iter_next(sequences, "(ai)", &keys)) {
      // Only the first key of the first sequence is read, the counterpart of the one sent above.
      // The inner iterator was allocated by g_variant_iter_next and needs its own free because no
      // further step of the outer one releases it.
      g_variant_iter_next(keys, "i", &granted);
      g_variant_iter_free(keys);
    }
    g_variant_iter_free(sequences);
    g_variant_unref(answer);
    return granted;
  }

  // The actions kglobalaccel keeps for the component; empty when it has none or never heard of it.
  std::vector<std::string> actions(const std::string& component) {
    GError* error = nullptr;
    GVariant* path = g_dbus_connection_call_sync(connection_, "org.kde.kglobalaccel", "/kglobalaccel",
                                                 "org.kde.KGlobalAccel", "getComponent",
                                                 g_variant_new("(s)", component.c_str()), G_VARIANT_TYPE("(o)"),
                                                 G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    // An error here counts as an empty list, since asking for an unknown component is an ordinary
    // case for these tests. That is why this request does not go through call(), which would
    // throw.
    if (!path) {
      g_error_free(error);
      return {};
    }
    const gchar* object = nullptr;
    g_variant_get(path, "(&o)", &object);
    // The object path is borrowed from the reply, so the reply can be released only after this
    // call has used it.
    GVariant* names = call(object, "org.kde.kglobalaccel.Component", "shortcutNames", nullptr, G_VARIANT_TYPE("(as)"));
    g_variant_unref(path);
    std::vector<std::string> found;
    GVariantIter* iter = nullptr;
    g_variant_get(names, "(as)", &iter);
    const gchar* name = nullptr;
    while (g_variant_iter_next(iter, "&s", &name)) found.emplace_back(name);
    g_variant_iter_free(iter);
    g_variant_unref(names);
    return found;
  }

  // Whether no component has the combination.
  bool free(int qt_key) {
    // The question is put for a component called nobody, which no test registers, so a key held by
    // kComponent counts as taken just like one held by kOtherComponent.
    GVariant* answer = call("/kglobalaccel", "org.kde.KGlobalAccel", "globalShortcutAvailable",
                            g_variant_new_parsed("(([%i, 0, 0, 0],), 'nobody')", qt_key), G_VARIANT_TYPE("(b)"));
    gboolean available = FALSE;
    g_variant_get(answer, "(b)", &available);
    g_variant_unref(answer);
    return available;
  }

 private:
  // Every failure becomes an exception naming the method, including a reply whose type differs
  // from the one given. A null reply type accepts whatever comes back.
  GVariant* call(const char* path, const char* interface, const char* method, GVariant* parameters,
                 const GVariantType* reply) {
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_sync(connection_, "org.kde.kglobalaccel", path, interface, method,
                                                   parameters, reply, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!answer) {
      std::string text = std::string(method) + ": " + error->message;
      g_error_free(error);
      throw std::runtime_error(text);
    }
    return answer;
  }

  GDBusConnection* connection_ = nullptr;
};

// Qt's codes for the combinations the tests take by hand (qnamespace.h).
constexpr int kQtControl = 0x04000000, kQtAlt = 0x08000000;

pavrin_lib::shell::AppConfig application() {
  pavrin_lib::shell::AppConfig config;
  config.product_name = "Lurvik under test";
  config.identifier = kComponent;
  return config;
}

// Member order matters: the desktop is built first so that the bus connection has a session to
// join, and it is destroyed last. Grabs are locals of a test body, so they are gone before
// presses_, which their listener points to.
class KWinShortcuts : public ::testing::Test {
 protected:
  std::unique_ptr<KeyGrabs> start_grabs() {
    auto grabs = pavrin_lib::shell::start_key_grabs(application(), presses_.listener());
    if (!grabs) throw std::runtime_error(grabs.error());
    return std::move(*grabs);
  }

  KWinDesktop desktop_;
  KGlobalAccel kglobalaccel_;
  Presses presses_;
};

// The keys are the physical ones behind the text, modifiers first, in the order they are handed to
// press_keys.
struct PressCase {
  std::string text;
  std::vector<std::uint32_t> keys;
};

TEST_F(KWinShortcuts, PressAndReleaseOfEachCombinationArrive) {
  const auto cases = std::to_array<PressCase>({
      {"ctrl+alt+KeyL", {kLeftControl, kLeftAlt, kKeyL}},
      {"shift+control+KeyK", {kLeftShift, kLeftControl, kKeyK}},
      {"super+F2", {kLeftMeta, kF2}},
      {"alt+Digit1", {kLeftAlt, kDigit1}},
  });
  auto grabs = start_grabs();
  std::vector<Shortcut> all;
  for (const auto& c : cases) all.push_back(parsed(c.text));
  ASSERT_TRUE(grabs->grab(all).has_value());
  // The grabs are kglobalaccel's: it lists every one under the application's identifier.
  auto listed = kglobalaccel_.actions(kComponent);
  // Both lists are sorted because the order of kglobalaccel's answer is not part of the check. The
  // names are the shortcuts' normalised texts: ctrl+alt+KeyL is kept as control+alt+KeyL.
  std::ranges::sort(listed);
  std::vector<std::string> texts;
  for (const auto& shortcut : all) texts.push_back(shortcut.text());
  std::ranges::sort(texts);
  EXPECT_EQ(listed, texts);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // One call gives two events, the press and the release. Both are taken from the queue before
    // the next case, or that case would read this one's leftovers.
    desktop_.press_keys(c.keys);
    const auto down = presses_.next();
    ASSERT_TRUE(down.has_value()) << "no press arrived; KWin's log ends with:\n" << desktop_.kwin_log_tail();
    EXPECT_EQ(down->id, parsed(c.text).id());
    EXPECT_TRUE(down->pressed);
    const auto up = presses_.next();
    ASSERT_TRUE(up.has_value()) << "no release arrived";
    EXPECT_EQ(up->id, parsed(c.text).id());
    EXPECT_FALSE(up->pressed);
  }
}

TEST_F(KWinShortcuts, ACombinationAnotherComponentHasIsRefusedAndNothingStays) {
  // A Qt key code is the modifier bits combined with the key: 0x04000000, 0x08000000 and 0x54 for
  // T give 0x0C000054.
  const int taken = kQtControl | kQtAlt | 'T';
  ASSERT_EQ(kglobalaccel_.take(kOtherComponent, "taken", taken), taken);
  auto grabs = start_grabs();
  // The free combination comes first, so it has been granted by the time the second is refused. In
  // the other order there would be nothing to give back and the checks below would prove less.
  const auto answer = grabs->grab({parsed("ctrl+alt+KeyU"), parsed("ctrl+alt+KeyT")});
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "无法注册快捷键“control+alt+KeyT”：这个组合键已被其他程序占用。");
  // All or nothing: the combination granted first was given back.
  EXPECT_EQ(kglobalaccel_.actions(kComponent), std::vector<std::string>{});
  EXPECT_TRUE(kglobalaccel_.free(kQtControl | kQtAlt | 'U'));
  EXPECT_FALSE(kglobalaccel_.free(taken));
  // The combination that was given back can be had again.
  EXPECT_TRUE(grabs->grab({parsed("ctrl+alt+KeyU")}).has_value());
  EXPECT_FALSE(kglobalaccel_.free(kQtControl | kQtAlt | 'U'));
}

TEST_F(KWinShortcuts, NoRegistrationOutlivesTheGrabsAndLeftoversGoAtStart) {
  // What a killed run left: our component still holding a combination.
  const int left = kQtControl | kQtAlt | 'L';
  // Taken under our own component, with the action named as the grabs would name it. The checks
  // after start_grabs() come before any grab(), so starting alone has to clear it.
  ASSERT_EQ(kglobalaccel_.take(kComponent, "control+alt+KeyL", left), left);
  auto grabs = start_grabs();
  EXPECT_EQ(kglobalaccel_.actions(kComponent), std::vector<std::string>{});
  EXPECT_TRUE(kglobalaccel_.free(left));

  ASSERT_TRUE(grabs->grab({parsed("ctrl+alt+KeyL"), parsed("ctrl+alt+KeyU")}).has_value());
  grabs->ungrab({parsed("ctrl+alt+KeyU")});
  EXPECT_EQ(kglobalaccel_.actions(kComponent), std::vector<std::string>{"control+alt+KeyL"});
  EXPECT_TRUE(kglobalaccel_.free(kQtControl | kQtAlt | 'U'));
  // KeyL is still held at this point, so the destructor itself has to release it; KeyU was already
  // given back by ungrab().
  grabs.reset();
  EXPECT_EQ(kglobalaccel_.actions(kComponent), std::vector<std::string>{});
  EXPECT_TRUE(kglobalaccel_.free(left));
  // Another program gets it now.
  EXPECT_EQ(kglobalaccel_.take(kOtherComponent, "after", left), left);
}

}  // namespace
}  // namespace pavrin_test
