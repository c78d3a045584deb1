// Choosing the work area for a remembered place, and moving and shrinking the place into it.
#include "shell/web/screen_fit.hpp"

#include <algorithm>
#include <cstdint>

namespace pavrin_lib::shell {

namespace {

struct Span {
  std::int64_t start;
  std::int64_t length;
  std::int64_t end() const { return start + length; }
};

std::int64_t overlap(Span a, Span b) { return std::max<std::int64_t>(0, std::min(a.end(), b.end()) - std::max(a.start, b.start)); }

// How far a point lies outside a span; 0 inside it.
std::int64_t outside(std::int64_t point, Span span) {
  return point < span.start ? span.start - point : point > span.end() ? point - span.end() : 0;
}

struct Frame {
  Span across;
  Span down;
};

Frame frame_of(const WindowPlace& place) { return {{place.x, place.frame_width}, {place.y, place.frame_height}}; }
Frame frame_of(const ScreenArea& area) { return {{area.x, area.width}, {area.y, area.height}}; }

std::int64_t shown_part(const WindowPlace& place, const ScreenArea& area) {
  const Frame frame = frame_of(place), screen = frame_of(area);
  return overlap(frame.across, screen.across) * overlap(frame.down, screen.down);
}

std::int64_t distance_squared(const WindowPlace& place, const ScreenArea& area) {
  const Frame screen = frame_of(area);
  const std::int64_t dx = outside(place.x + std::int64_t{place.frame_width} / 2, screen.across);
  const std::int64_t dy = outside(place.y + std::int64_t{place.frame_height} / 2, screen.down);
  return dx * dx + dy * dy;
}

// The frame's length within the area's, its contents kept at least `minimum` long, and its start
// moved so that as much of it as can be is inside.
void fit(int& start, int& frame_length, int& contents_length, int minimum, Span area) {
  const int border = frame_length - contents_length;
  frame_length = std::max(static_cast<int>(std::min<std::int64_t>(frame_length, area.length)), minimum + border);
  contents_length = frame_length - border;
  start = static_cast<int>(std::max(area.start, std::min<std::int64_t>(start, area.end() - frame_length)));
}

}  // namespace

WindowPlace fit_on_screen(WindowPlace place, std::span<const ScreenArea> areas, int min_width, int min_height) {
  const auto whole = std::int64_t{place.frame_width} * place.frame_height;
  for (const auto& area : areas) {
    if (whole > 0 && shown_part(place, area) == whole) return place;
  }
  if (areas.empty()) return place;
  const auto best = std::ranges::min_element(areas, [&](const ScreenArea& a, const ScreenArea& b) {
    const auto shown_a = shown_part(place, a), shown_b = shown_part(place, b);
    if (shown_a != shown_b) return shown_a > shown_b;
    return distance_squared(place, a) < distance_squared(place, b);
  });
  const Frame screen = frame_of(*best);
  fit(place.x, place.frame_width, place.width, min_width, screen.across);
  fit(place.y, place.frame_height, place.height, min_height, screen.down);
  return place;
}

}  // namespace pavrin_lib::shell
