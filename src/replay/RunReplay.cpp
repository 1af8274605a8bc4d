/*
 * Decides whether two recorded runs are equal to the bit, and whether one is the other played on.
 * The operators rest on the file-local same overloads, which take each float down to a comparison
 * of its bit pattern: 0.0 and -0.0 differ, and a NaN equals a NaN of the same bits.
 */
#include "replay/RunReplay.h"

#include <algorithm>
#include <bit>

namespace ch {

namespace {
bool same(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool same(Vec2 a, Vec2 b) {
    return same(a.x, b.x) && same(a.y, b.y);
}
bool same(const PointerEvent& a, const PointerEvent& b) {
    return a.kind == b.kind && a.pointerId == b.pointerId && same(a.position, b.position);
}
bool same(const Touch& a, const Touch& b) {
    return a.fingerId == b.fingerId && same(a.position, b.position) &&
           same(a.deltaPosition, b.deltaPosition) && a.phase == b.phase;
}
bool same(const Store::Entry& a, const Store::Entry& b) {
    // The value types must agree before the float branch, since std::get throws on a variant that
    // holds another alternative.
    if (a.key != b.key || a.value.index() != b.value.index()) {
        return false;
    }
    if (const float* f = std::get_if<float>(&a.value)) {
        return same(*f, std::get<float>(b.value));
    }
    return a.value == b.value;
}
template <class T>
bool sameLists(const std::vector<T>& a, const std::vector<T>& b) {
    // Given both ends, std::equal also finds lists of different length unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const T& x, const T& y) { return same(x, y); });
}
}  // namespace

bool ReplayStart::operator==(const ReplayStart& o) const {
    return course == o.course && seed == o.seed && state == o.state &&
           framesBefore == o.framesBefore && same(timeScale, o.timeScale) &&
           same(lastGameSeconds, o.lastGameSeconds) && same(lastRealSeconds, o.lastRealSeconds) &&
           sameLists(store, o.store) && sameLists(touches, o.touches) &&
           sameLists(deferred, o.deferred);
}

bool ReplayInput::operator==(const ReplayInput& o) const {
    return kind == o.kind && same(pointer, o.pointer) && name == o.name && text == o.text &&
           index == o.index && same(value, o.value);
}

bool ReplayFrame::operator==(const ReplayFrame& o) const {
    return same(seconds, o.seconds) && inputs == o.inputs && outcomes == o.outcomes;
}

bool RunReplay::operator==(const RunReplay& o) const {
    return stamp == o.stamp && start == o.start && frames == o.frames && inputs == o.inputs &&
           outcomes == o.outcomes;
}

bool RunReplay::continues(const RunReplay& earlier) const {
    // The size checks also keep the std::equal calls below in bounds, as those take no end for
    // this replay's lists. An empty earlier is refused because end() - 1 and back() need a frame.
    if (earlier.frames.empty() || stamp != earlier.stamp || !(start == earlier.start) ||
        earlier.frames.size() > frames.size() || earlier.inputs.size() > inputs.size() ||
        earlier.outcomes.size() > outcomes.size()) {
        return false;
    }
    // The earlier replay's last frame may have been taken before its outcomes came in; its
    // later copy may hold more of them.
    const std::size_t n = earlier.frames.size();
    if (!std::equal(earlier.frames.begin(), earlier.frames.end() - 1, frames.begin())) {
        return false;
    }
    const ReplayFrame& last = earlier.frames.back();
    const ReplayFrame& same = frames[n - 1];
    // With both counts set to 0, only seconds and inputs must match here. Outcomes may grow: 1 in
    // the earlier copy and 3 in this one pass, 3 and then 1 do not.
    if (!(ReplayFrame{last.seconds, last.inputs, 0} == ReplayFrame{same.seconds, same.inputs, 0}) ||
        same.outcomes < last.outcomes) {
        return false;
    }
    return std::equal(earlier.inputs.begin(), earlier.inputs.end(), inputs.begin()) &&
           std::equal(earlier.outcomes.begin(), earlier.outcomes.end(), outcomes.begin());
}

}  // namespace ch
