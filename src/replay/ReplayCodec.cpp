/*
 * Turns a recorded run into the bytes of a replay file and back. Encoding checks the run, writes
 * its start and then its frames as one body, compresses that and puts a fixed header before it;
 * decoding undoes these steps and ends with the same check. Frames go as tagged items: quiet
 * frames of equal seconds merge into counts, and pointer coordinates go as misses from a
 * prediction. Writer and reader keep the same running state (seconds, last pointer, both
 * coordinate tracks) in step, so a change on one side needs its twin on the other.
 */
#include "replay/ReplayCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/protocol/Utf8.h"
#include "replay/Deflate.h"

namespace ch {

namespace {
// The first four bytes of a file; stampOf and decode compare them before they read anything else
// of it.
constexpr std::uint8_t kMagic[4] = {'C', 'H', 'R', 'P'};
constexpr std::uint8_t kCodecZlib = 1;

// Ranges of the fields (docs/REPLAY.md).
constexpr std::size_t kMaxStoreEntries = 256;
// The text limits count bytes, not characters. Reader::text holds them before it allocates, and
// the checks below hold them again for a run that was never read from a file.
constexpr std::size_t kMaxKeyBytes = 64;
constexpr std::size_t kMaxStoredTextBytes = 1024;
constexpr std::size_t kMaxTouches = 10;
constexpr std::size_t kMaxDeferred = 32;
constexpr std::int64_t kMaxPointerId = 1023;
constexpr float kMaxCoordinate = 65536.0f;  // canvas units; the canvas is 1080 x 1920
constexpr float kMaxFrameSeconds = 1.0f;    // real seconds; the window gives at most 0.1
constexpr float kMaxTimeScale = 100.0f;
// Exclusive: checkStart refuses this very value. readStart relies on that, as it cuts larger
// counts down to it.
constexpr std::int64_t kMaxFramesBefore = std::int64_t{1} << 53;
// The two limits for one frame are held twice: by readFrames as the items come in, and by validate
// on the finished frames.
constexpr std::uint32_t kMaxInputsPerFrame = 1024;
constexpr std::uint32_t kMaxOutcomesPerFrame = 16;
constexpr std::size_t kMaxNameBytes = 64;
constexpr std::size_t kMaxTypedBytes = 256;
constexpr std::size_t kMaxFieldTextBytes = 1024;
// Inclusive, unlike kMaxAds below: a choice may be 0 to 1023, an ad number 0 to 63.
constexpr std::int32_t kMaxChoice = 1023;
constexpr float kMaxSlide = 1.0e6f;
constexpr std::uint32_t kMaxAds = 64;

// The frame items' tags.
enum Tag : std::uint8_t {
    // Sets the seconds of the frames after it until the next such item. One has to come before the
    // first frame, or readFrames refuses that frame.
    kSeconds = 0x01,
    // A frame count as a varint, which writeFrames uses from 128 frames up.
    kFrames = 0x02,
    kPointer = 0x10,    // + PointerEvent::Kind
    kMoveFrame = 0x18,  // a move of the pointer of the event before, then a frame
    kText = 0x20,
    kBackspace = 0x21,
    kEnter = 0x22,
    kBack = 0x23,
    kHoldBegan = 0x24,
    kHoldEnded = 0x25,
    kPress = 0x30,
    kChoose = 0x31,
    kSlide = 0x32,
    kType = 0x33,
    kAd = 0x40,           // + ReplayOutcome::AdEvent
    kShortFrames = 0x80,  // | n, n = 1..127 frames
};

// A pointer coordinate on this grid (1/4 canvas unit: finer than a pixel of any screen the
// canvas fills) goes as its miss from a prediction (Track).
constexpr float kGrid = 4.0f;
constexpr float kGridLimit = 16777216.0f;  // 2^24: every step of the grid is a float

// Tells whether a value is a whole number of quarter units that survives the trip through an
// integer. 10.25 gives 41 and passes; 10.3 gives 41.2 and does not. Negative zero is refused
// because as a step count it would come back as plain zero, with other bits.
bool onGrid(float v) {
    const float scaled = v * kGrid;  // exact: a power of two
    return std::isfinite(v) && std::abs(scaled) < kGridLimit && std::floor(scaled) == scaled &&
           !(v == 0.0f && std::signbit(v));
}

// Appends the body's and header's values to a growing byte vector. Each method has its mirror in
// Reader, except raw and bytes.
class Writer {
  public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    // Seven bits a byte, lowest first, with the high bit set on every byte but the last. 300
    // leaves as 0xAC (its low seven bits, 0x2C, and the high bit) and then 0x02.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(v));
    }
    // Zigzag: the sign moves to the lowest bit, so small numbers of either sign stay short. 0, -1,
    // 1, -2 become 0, 1, 2, 3; without it -1 would take ten bytes.
    void signedVarint(std::int64_t v) {
        varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    // Lowest byte first, built by shifts, so the file does not depend on the byte order of the
    // machine.
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    // The float's bits unchanged, so a value read back is the same to the last bit.
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void text(std::string_view s) {
        varint(s.size());
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void raw(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    // A mutable reference, so that the finished bytes can be moved out instead of copied.
    std::vector<std::uint8_t>& bytes() { return out_; }

  private:
    std::vector<std::uint8_t> out_;
};

// Reads the body; the first read past the end, or a malformed varint, fails it for good.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    // A failed read returns zero or an empty text and does not throw, so a caller may read several
    // values in a row, but has to ask here before it relies on them.
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == data_.size(); }
    void fail() { ok_ = false; }

    // After a failure this gives 0 and stays where it is, which also ends varint's loop: a 0 has
    // no continuation bit.
    std::uint8_t u8() {
        if (!ok_ || at_ >= data_.size()) {
            ok_ = false;
            return 0;
        }
        return data_[at_++];
    }
    // Undoes Writer::varint and takes at most ten bytes, the length of the largest 64-bit number.
    // Gives 0 on failure, which is also a valid number; only ok() tells them apart.
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8();
            // The tenth byte of a 64-bit number holds one bit.
            if (shift == 63 && b > 1) {
                ok_ = false;
            }
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0 || !ok_) {
                return ok_ ? v : 0;
            }
        }
        ok_ = false;
        return 0;
    }
    std::int64_t signedVarint() {
        const std::uint64_t v = varint();
        // Undoes the zigzag: the lowest bit becomes a mask of all zeros or all ones. 3 gives 1 ^
        // -1, which is -2.
        return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
    }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<std::uint32_t>(u8()) << (8 * i);
        }
        return v;
    }
    std::uint64_t u64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            v |= static_cast<std::uint64_t>(u8()) << (8 * i);
        }
        return v;
    }
    float f32() { return std::bit_cast<float>(u32()); }
    /// A text of at most `limit` bytes (checked before anything is allocated).
    std::string text(std::size_t limit) {
        const std::uint64_t n = varint();
        // at_ never passes the size, so the subtraction cannot wrap; adding n to at_ instead could
        // overflow on a huge length.
        if (!ok_ || n > limit || n > data_.size() - at_) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(data_.data() + at_), n);
        at_ += n;
        return s;
    }

  private:
    // A view, not a copy: the bytes have to outlive the reader. In decode the inflated body does.
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// One coordinate of the pointer events as the frames go: the value of the event before (0 at
// the start), and its step on the grid from the one before it, which a finger's next move is
// predicted to repeat (0 at a finger's going down and after a value off the grid). A finger
// moves smoothly from frame to frame, so the prediction's miss is small.
struct Track {
    float before = 0.0f;
    std::int64_t step = 0;
};
// Separate tracks for x and y, but shared by all pointers: with two fingers moving by turns, each
// value is predicted from the other finger's last one.
struct Coordinates {
    Track x;
    Track y;
};

// Call it only for a value that passed onGrid; others would lose their fraction in the cast, and
// huge ones would not fit.
std::int64_t gridSteps(float v) {
    return static_cast<std::int64_t>(v * kGrid);  // exact for a value on the grid
}

// Writes one coordinate as a code: 0 for the same bits as before, an odd number for a miss on the
// grid, or 2 and the raw float. With 100 before and a step of 8, the guess for 102.25 is 400 + 8 =
// 408 quarter units; the value is 409, the miss 1, its zigzag 2 and the code 5, a single byte.
void writeCoordinate(Writer& w, float v, Track& t, bool strokeStarts) {
    if (strokeStarts) {
        t.step = 0;
    }
    const bool grid = onGrid(v) && onGrid(t.before);
    // Compared by bits, since 0.0f == -0.0f would hold and the sign would be lost.
    if (std::bit_cast<std::uint32_t>(v) == std::bit_cast<std::uint32_t>(t.before)) {
        w.varint(0);
    } else if (grid) {
        const std::int64_t miss = gridSteps(v) - (gridSteps(t.before) + t.step);
        const std::uint64_t zigzag =
            (static_cast<std::uint64_t>(miss) << 1) ^ static_cast<std::uint64_t>(miss >> 63);
        // The low bit marks a miss, which keeps these codes apart from the even 0 and 2.
        w.varint((zigzag << 1) | 1);
    } else {
        w.varint(2);
        w.f32(v);
    }
    // Both sides update the track by the same rule after each value, whatever its code. If they
    // differed here, every later prediction would drift. A repeated value gives a step of 0, so a
    // finger at rest is expected to stay.
    t.step = grid ? gridSteps(v) - gridSteps(t.before) : 0;
    t.before = v;
}

// Mirror of writeCoordinate. Code 5 after 100 with a step of 8 gives a miss of 1, then 400 + 8 + 1
// = 409 quarter units, which is 102.25. A raw float is not range-checked here; validate does that
// at the end of decode.
float readCoordinate(Reader& r, Track& t, bool strokeStarts) {
    if (strokeStarts) {
        t.step = 0;
    }
    const std::uint64_t code = r.varint();
    float v = t.before;
    if (code == 0) {
        // the same as before
    } else if ((code & 1) != 0) {
        const std::uint64_t zigzag = code >> 1;
        const auto miss =
            static_cast<std::int64_t>(zigzag >> 1) ^ -static_cast<std::int64_t>(zigzag & 1);
        const auto limit = static_cast<std::int64_t>(kGridLimit);
        // No written miss reaches this bound: the value and the one before are each under 2^24
        // steps and the last step is under 2^25, so the miss stays under 2^26, four times the
        // limit. Holding to it also keeps the sum below from overflowing.
        if (!onGrid(t.before) || std::abs(miss) >= 4 * limit) {
            r.fail();
            return 0.0f;
        }
        const std::int64_t k = gridSteps(t.before) + t.step + miss;
        // The sum can still leave the grid although the miss was in bounds, and then the division
        // would no longer be exact.
        if (std::abs(k) >= limit) {
            r.fail();
            return 0.0f;
        }
        v = static_cast<float>(k) / kGrid;
    } else if (code == 2) {
        v = r.f32();
    } else {
        r.fail();
        return 0.0f;
    }
    const bool grid = onGrid(v) && onGrid(t.before);
    t.step = grid ? gridSteps(v) - gridSteps(t.before) : 0;
    t.before = v;
    return v;
}

// The plain form, for the events deferred at the start: whole floats and no prediction, so the
// tracks of the frames are not touched.
void writePointer(Writer& w, const PointerEvent& e) {
    w.u8(static_cast<std::uint8_t>(e.kind));
    w.signedVarint(e.pointerId);
    w.f32(e.position.x);
    w.f32(e.position.y);
}

PointerEvent readPointer(Reader& r) {
    PointerEvent e;
    const std::uint8_t kind = r.u8();
    if (kind > static_cast<std::uint8_t>(PointerEvent::Kind::Cancel)) {
        r.fail();
    }
    e.kind = static_cast<PointerEvent::Kind>(kind);
    // Clamped before the cast, so that a huge id cannot wrap into a valid one. 2048 lies above
    // kMaxPointerId, so an id that was too large is still refused by validPointer.
    e.pointerId = static_cast<int>(std::clamp<std::int64_t>(r.signedVarint(), -2, 2048));
    e.position.x = r.f32();
    e.position.y = r.f32();
    return e;
}

// ---------------------------------------------------------------------------------------------
// Ranges.

bool finiteWithin(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

// Walks the text one UTF-8 sequence at a time. A length of 0 means no sequence could be read, and
// returning there also keeps the loop from standing still. An empty text passes; callers that need
// one with content check that themselves.
bool wellFormedText(std::string_view s, bool controlsAllowed) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = 0;
        const std::size_t n = utf8::sequenceAt(s, i, c);
        if (n == 0 || (!controlsAllowed && utf8::isControl(c))) {
            return false;
        }
        i += n;
    }
    return true;
}

bool validPosition(Vec2 p) {
    return finiteWithin(p.x, -kMaxCoordinate, kMaxCoordinate) &&
           finiteWithin(p.y, -kMaxCoordinate, kMaxCoordinate);
}

// Takes ids from kPlainMouse up to kMaxPointerId, both included.
bool validPointer(const PointerEvent& e) {
    return e.kind >= PointerEvent::Kind::Down && e.kind <= PointerEvent::Kind::Cancel &&
           e.pointerId >= PointerEvent::kPlainMouse && e.pointerId <= kMaxPointerId &&
           validPosition(e.position);
}

bool validKey(std::string_view key) {
    // Printable ASCII without the space. Bytes from 0x80 up fail whether char is signed or not:
    // they are either negative or above 0x7E.
    return !key.empty() && key.size() <= kMaxKeyBytes &&
           std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

bool validName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameBytes && wellFormedText(name, false);
}

// Gives the first fault found as a message, or an empty string when the start is in range;
// validate passes the text on as its error.
std::string checkStart(const ReplayStart& s) {
    if (s.course != ReplayStart::Course::Seed && s.course != ReplayStart::Course::GeneratorState) {
        return "unknown course kind";
    }
    // Only looked at when the run starts from a generator state; with a seed, the state is not
    // written and may hold anything.
    if (s.course == ReplayStart::Course::GeneratorState &&
        std::all_of(s.state.begin(), s.state.end(), [](std::uint64_t w) { return w == 0; })) {
        return "a generator state of all zeros";
    }
    if (s.framesBefore < 0 || s.framesBefore >= kMaxFramesBefore) {
        return "frames before the run out of range";
    }
    // Zero is allowed for all three, so a time scale of 0 is in range.
    if (!finiteWithin(s.timeScale, 0.0f, kMaxTimeScale) ||
        !finiteWithin(s.lastGameSeconds, 0.0f, kMaxFrameSeconds) ||
        !finiteWithin(s.lastRealSeconds, 0.0f, kMaxFrameSeconds)) {
        return "start time out of range";
    }
    if (s.store.size() > kMaxStoreEntries) {
        return "too many stored values";
    }
    for (std::size_t i = 0; i < s.store.size(); ++i) {
        const Store::Entry& e = s.store[i];
        if (!validKey(e.key)) {
            return "a stored key out of range";
        }
        // Strictly rising, so a key that occurs twice is refused as well. The writer does not
        // sort: whoever fills the store has to hand it over in order.
        if (i > 0 && !(s.store[i - 1].key < e.key)) {
            return "stored keys out of order";
        }
        if (const float* f = std::get_if<float>(&e.value); f != nullptr && !std::isfinite(*f)) {
            return "a stored float that is not finite";
        }
        if (const std::string* t = std::get_if<std::string>(&e.value);
            t != nullptr && (t->size() > kMaxStoredTextBytes || !wellFormedText(*t, true))) {
            return "a stored text out of range";
        }
    }
    if (s.touches.size() > kMaxTouches || s.deferred.size() > kMaxDeferred) {
        return "too many fingers at the start";
    }
    for (const Touch& t : s.touches) {
        if (t.fingerId < 0 || t.fingerId > kMaxPointerId || !validPosition(t.position) ||
            !validPosition(t.deltaPosition) || t.phase < TouchPhase::Began ||
            t.phase > TouchPhase::Canceled) {
            return "a finger at the start out of range";
        }
    }
    for (const PointerEvent& e : s.deferred) {
        if (!validPointer(e)) {
            return "a pointer event at the start out of range";
        }
    }
    return {};
}

// Checks only the fields that the input's kind uses, the same ones writeInput stores; the others
// are neither looked at nor kept. An empty string means it is in range.
std::string checkInput(const ReplayInput& in) {
    using Kind = ReplayInput::Kind;
    switch (in.kind) {
        case Kind::Pointer:
            return validPointer(in.pointer) ? "" : "a pointer event out of range";
        case Kind::Text:
            // Typed text may not be empty, while the text of a Type input further down may be.
            // Both refuse control characters.
            return !in.text.empty() && in.text.size() <= kMaxTypedBytes &&
                           wellFormedText(in.text, false)
                       ? ""
                       : "typed text out of range";
        case Kind::Backspace:
        case Kind::Enter:
        case Kind::Back:
        case Kind::HoldBegan:
        case Kind::HoldEnded:
            return {};
        case Kind::Press:
            return validName(in.name) ? "" : "a widget name out of range";
        case Kind::Choose:
            return validName(in.name) && in.index >= 0 && in.index <= kMaxChoice
                       ? ""
                       : "a choice out of range";
        case Kind::Slide:
            return validName(in.name) && finiteWithin(in.value, -kMaxSlide, kMaxSlide)
                       ? ""
                       : "a slider value out of range";
        case Kind::Type:
            return validName(in.name) && in.text.size() <= kMaxFieldTextBytes &&
                           wellFormedText(in.text, false)
                       ? ""
                       : "a text entry out of range";
    }
    return "unknown input";
}

// ---------------------------------------------------------------------------------------------
// The body.

void writeStart(Writer& w, const ReplayStart& s) {
    w.u8(static_cast<std::uint8_t>(s.course));
    if (s.course == ReplayStart::Course::Seed) {
        w.u64(s.seed);
    } else {
        for (std::uint64_t word : s.state) {
            w.u64(word);
        }
    }
    w.varint(static_cast<std::uint64_t>(s.framesBefore));
    w.f32(s.timeScale);
    w.f32(s.lastGameSeconds);
    w.f32(s.lastRealSeconds);
    w.varint(s.store.size());
    for (const Store::Entry& e : s.store) {
        w.text(e.key);
        // The variant's own index serves as the type byte, and readStart expects 0 for the
        // integer, 1 for the float and 2 for the text. Reordering the alternatives in Store::Entry
        // would change the format.
        w.u8(static_cast<std::uint8_t>(e.value.index()));
        if (const auto* i = std::get_if<std::int32_t>(&e.value)) {
            w.signedVarint(*i);
        } else if (const auto* f = std::get_if<float>(&e.value)) {
            w.f32(*f);
        } else {
            w.text(std::get<std::string>(e.value));
        }
    }
    w.varint(s.touches.size());
    for (const Touch& t : s.touches) {
        w.signedVarint(t.fingerId);
        w.f32(t.position.x);
        w.f32(t.position.y);
        w.f32(t.deltaPosition.x);
        w.f32(t.deltaPosition.y);
        w.u8(static_cast<std::uint8_t>(t.phase));
    }
    w.varint(s.deferred.size());
    for (const PointerEvent& e : s.deferred) {
        writePointer(w, e);
    }
}

// Fills the start from the body and gives false when it is cut short or a count, type, phase or
// course is unknown. Finite floats, key order and well-formed text are left to validate, so a true
// here does not yet mean a valid start.
bool readStart(Reader& r, ReplayStart& s) {
    const std::uint8_t course = r.u8();
    if (course > static_cast<std::uint8_t>(ReplayStart::Course::GeneratorState)) {
        return false;
    }
    s.course = static_cast<ReplayStart::Course>(course);
    if (s.course == ReplayStart::Course::Seed) {
        s.seed = r.u64();
    } else {
        for (std::uint64_t& word : s.state) {
            word = r.u64();
        }
    }
    const std::uint64_t before = r.varint();
    // Cut down to the first refused value, so that a count past the signed range cannot turn
    // negative in the cast and checkStart still sees it as too large.
    s.framesBefore = static_cast<std::int64_t>(std::min<std::uint64_t>(before, kMaxFramesBefore));
    s.timeScale = r.f32();
    s.lastGameSeconds = r.f32();
    s.lastRealSeconds = r.f32();
    const std::uint64_t entries = r.varint();
    // Each count is checked before the loop and before anything is reserved, so a damaged one
    // cannot ask for a huge amount of memory.
    if (!r.ok() || entries > kMaxStoreEntries) {
        return false;
    }
    s.store.reserve(entries);
    for (std::uint64_t i = 0; i < entries && r.ok(); ++i) {
        Store::Entry e;
        e.key = r.text(kMaxKeyBytes);
        switch (r.u8()) {
            case 0: {
                const std::int64_t v = r.signedVarint();
                // Checked at full width: 2^32 + 5 cast straight to 32 bits would come out as 5 and
                // look valid.
                if (v < INT32_MIN || v > INT32_MAX) {
                    return false;
                }
                e.value = static_cast<std::int32_t>(v);
                break;
            }
            case 1:
                e.value = r.f32();
                break;
            case 2:
                e.value = r.text(kMaxStoredTextBytes);
                break;
            default:
                return false;
        }
        s.store.push_back(std::move(e));
    }
    const std::uint64_t touches = r.varint();
    if (!r.ok() || touches > kMaxTouches) {
        return false;
    }
    for (std::uint64_t i = 0; i < touches && r.ok(); ++i) {
        Touch t;
        // Both ends of the clamp, -1 and 2048, lie outside 0 to 1023, so checkStart still refuses
        // an id that was out of range.
        t.fingerId = static_cast<int>(std::clamp<std::int64_t>(r.signedVarint(), -1, 2048));
        t.position.x = r.f32();
        t.position.y = r.f32();
        t.deltaPosition.x = r.f32();
        t.deltaPosition.y = r.f32();
        const std::uint8_t phase = r.u8();
        if (phase > static_cast<std::uint8_t>(TouchPhase::Canceled)) {
            return false;
        }
        t.phase = static_cast<TouchPhase>(phase);
        s.touches.push_back(t);
    }
    const std::uint64_t deferred = r.varint();
    if (!r.ok() || deferred > kMaxDeferred) {
        return false;
    }
    for (std::uint64_t i = 0; i < deferred && r.ok(); ++i) {
        s.deferred.push_back(readPointer(r));
    }
    return r.ok();
}

// One item: the tag and then the fields of that kind. Only pointer events use the coordinate
// tracks, and a finger going down clears the step, since its last stroke says nothing about the
// new one.
void writeInput(Writer& w, const ReplayInput& in, Coordinates& at) {
    using Kind = ReplayInput::Kind;
    switch (in.kind) {
        case Kind::Pointer: {
            const bool downs = in.pointer.kind == PointerEvent::Kind::Down;
            w.u8(static_cast<std::uint8_t>(kPointer + static_cast<int>(in.pointer.kind)));
            w.signedVarint(in.pointer.pointerId);
            writeCoordinate(w, in.pointer.position.x, at.x, downs);
            writeCoordinate(w, in.pointer.position.y, at.y, downs);
            break;
        }
        case Kind::Text:
            w.u8(kText);
            w.text(in.text);
            break;
        case Kind::Backspace:
            w.u8(kBackspace);
            break;
        case Kind::Enter:
            w.u8(kEnter);
            break;
        case Kind::Back:
            w.u8(kBack);
            break;
        case Kind::HoldBegan:
            w.u8(kHoldBegan);
            break;
        case Kind::HoldEnded:
            w.u8(kHoldEnded);
            break;
        case Kind::Press:
            w.u8(kPress);
            w.text(in.name);
            break;
        case Kind::Choose:
            w.u8(kChoose);
            w.text(in.name);
            w.signedVarint(in.index);
            break;
        case Kind::Slide:
            w.u8(kSlide);
            w.text(in.name);
            w.f32(in.value);
            break;
        case Kind::Type:
            w.u8(kType);
            w.text(in.name);
            w.text(in.text);
            break;
    }
}

// Up to 127 frames fit in one byte: 60 go as 0xBC, while 200 take three, 0x02 0xC8 0x01. n must be
// at least 1, because readFrames refuses an empty run.
void writeFrames(Writer& w, std::uint64_t n) {
    if (n < 0x80) {
        w.u8(static_cast<std::uint8_t>(kShortFrames | n));
    } else {
        w.u8(kFrames);
        w.varint(n);
    }
}

// Writes the start, the frame count and the frame items. Needs a replay that passed validate,
// because it steps through inputs and outcomes by the frames' own counts without checking their
// ends. A frame with inputs is held back as a run of 1, so quiet frames after it can join: a press
// and then four quiet frames give the press item and 0x85, five frames.
std::vector<std::uint8_t> writeBody(const RunReplay& replay) {
    Writer w;
    writeStart(w, replay.start);
    w.varint(replay.frames.size());
    Coordinates at;
    std::size_t input = 0;
    std::size_t outcome = 0;
    std::uint32_t secondsBits = 0;
    bool secondsSet = false;
    std::uint64_t run = 0;  // frames of the same seconds, no inputs and no outcomes, not written
    int lastPointer = 0;    // the pointer of the pointer event before
    for (const ReplayFrame& f : replay.frames) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(f.seconds);
        // secondsSet matters for the first frame: secondsBits starts at 0, the bits of 0.0f, and a
        // first frame of 0 seconds would otherwise go out without its kSeconds item.
        const bool steady = secondsSet && bits == secondsBits && f.outcomes == 0;
        if (steady && f.inputs == 0) {
            ++run;
            continue;
        }
        // The waiting frames have to go out before this frame's inputs, because the reader gives
        // inputs to the first frame that follows them.
        if (run > 0) {
            writeFrames(w, run);
            run = 0;
        }
        // The frame of a dragging finger: its one move, and the frame, in one item.
        if (steady && f.inputs == 1) {
            const ReplayInput& in = replay.inputs[input];
            // The item has no room for an id, so it is used only when the reader already knows the
            // pointer: the one of the last pointer event, or 0 before there was any.
            if (in.kind == ReplayInput::Kind::Pointer &&
                in.pointer.kind == PointerEvent::Kind::Move &&
                in.pointer.pointerId == lastPointer) {
                w.u8(kMoveFrame);
                writeCoordinate(w, in.pointer.position.x, at.x, false);
                writeCoordinate(w, in.pointer.position.y, at.y, false);
                ++input;
                continue;
            }
        }
        for (std::uint32_t i = 0; i < f.inputs; ++i) {
            const ReplayInput& in = replay.inputs[input++];
            writeInput(w, in, at);
            if (in.kind == ReplayInput::Kind::Pointer) {
                lastPointer = in.pointer.pointerId;
            }
        }
        // After the inputs but before the frame: the reader takes the seconds current when the
        // frame item arrives, and inputs do not depend on them.
        if (!secondsSet || bits != secondsBits) {
            w.u8(kSeconds);
            w.f32(f.seconds);
            secondsBits = bits;
            secondsSet = true;
        }
        // A frame with outcomes ends its own run: they follow the frame they came in.
        if (f.outcomes == 0) {
            run = 1;
            continue;
        }
        // Written at once as a single frame, since the reader gives outcomes to the last frame it
        // has added.
        writeFrames(w, 1);
        for (std::uint32_t i = 0; i < f.outcomes; ++i) {
            const ReplayOutcome& o = replay.outcomes[outcome++];
            w.u8(static_cast<std::uint8_t>(kAd + static_cast<int>(o.event)));
            w.varint(o.ad);
        }
    }
    if (run > 0) {
        writeFrames(w, run);
    }
    return std::move(w.bytes());
}

// How one input item of a frame read: in range, out of range, or a tag that is no input's.
enum class ItemRead { Ok, OutOfRange, Unknown };

// An input item of a frame other than a move (a finger's event, typed text, a key, a widget
// worked), by its tag, into `in`.
ItemRead readInputItem(Reader& r, std::uint8_t tag, Coordinates& at, int& lastPointer,
                       ReplayInput& in) {
    using Kind = ReplayInput::Kind;
    // Covers only the ranges tested here. A read past the end shows in r.ok() alone, so the caller
    // has to check both.
    bool ok = true;
    if (tag >= kPointer && tag <= kPointer + static_cast<int>(PointerEvent::Kind::Cancel)) {
        in.kind = Kind::Pointer;
        in.pointer.kind = static_cast<PointerEvent::Kind>(tag - kPointer);
        const std::int64_t id = r.signedVarint();
        ok = id >= PointerEvent::kPlainMouse && id <= kMaxPointerId;
        // Clamped only to make the cast well defined; an id outside the range has already cleared
        // ok.
        in.pointer.pointerId = static_cast<int>(std::clamp<std::int64_t>(id, -1, 1023));
        lastPointer = in.pointer.pointerId;
        const bool downs = in.pointer.kind == PointerEvent::Kind::Down;
        in.pointer.position.x = readCoordinate(r, at.x, downs);
        in.pointer.position.y = readCoordinate(r, at.y, downs);
    } else if (tag == kText) {
        in.kind = Kind::Text;
        in.text = r.text(kMaxTypedBytes);
    } else if (tag >= kBackspace && tag <= kHoldEnded) {
        // Indexed by the distance from the first tag, so this table and the one below have to keep
        // the order of the Tag values, and those have to stay consecutive.
        constexpr Kind kinds[] = {Kind::Backspace, Kind::Enter, Kind::Back, Kind::HoldBegan,
                                  Kind::HoldEnded};
        in.kind = kinds[tag - kBackspace];
    } else if (tag >= kPress && tag <= kType) {
        constexpr Kind kinds[] = {Kind::Press, Kind::Choose, Kind::Slide, Kind::Type};
        in.kind = kinds[tag - kPress];
        in.name = r.text(kMaxNameBytes);
        if (in.kind == Kind::Choose) {
            const std::int64_t index = r.signedVarint();
            ok = index >= 0 && index <= kMaxChoice;
            in.index = static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 0, kMaxChoice));
        } else if (in.kind == Kind::Slide) {
            in.value = r.f32();
        } else if (in.kind == Kind::Type) {
            in.text = r.text(kMaxFieldTextBytes);
        }
    } else {
        return ItemRead::Unknown;
    }
    return ok ? ItemRead::Ok : ItemRead::OutOfRange;
}

// Rebuilds frames, inputs and outcomes from the items up to the end of the body. Inputs gather in
// pendingInputs until a frame takes them. On false, error is set and the replay is left half
// filled.
bool readFrames(Reader& r, RunReplay& replay, const ReplayLimits& limits, std::string& error) {
    const std::uint64_t declared = r.varint();
    // Held against the limit first, as the next step reserves room for that many frames.
    if (!r.ok() || declared == 0 || declared > limits.frames) {
        error = "frame count out of range";
        return false;
    }
    replay.frames.reserve(declared);
    Coordinates at;
    float seconds = 0.0f;
    bool secondsSet = false;
    std::uint32_t pendingInputs = 0;
    int lastPointer = 0;
    // Adds n frames of the current seconds. The first takes all pending inputs and the rest have
    // none, which matches how writeBody merges quiet frames into the run of a busy one.
    auto addFrames = [&](std::uint64_t n) {
        // Never adds more than declared, so the subtraction cannot wrap; refusing 0 keeps n - 1
        // from wrapping below.
        if (n == 0 || n > declared - replay.frames.size() || !secondsSet) {
            return false;
        }
        replay.frames.push_back({seconds, pendingInputs, 0});
        pendingInputs = 0;
        replay.frames.resize(replay.frames.size() + (n - 1), {seconds, 0, 0});
        return true;
    };
    while (r.ok() && !r.atEnd()) {
        const std::uint8_t tag = r.u8();
        bool ok = true;
        ReplayInput in;
        using Kind = ReplayInput::Kind;
        // The high bit is tested first, so the tags of all other items have to stay below 0x80.
        if ((tag & kShortFrames) != 0) {
            ok = addFrames(tag & 0x7F);
        } else if (tag == kMoveFrame) {
            in.kind = Kind::Pointer;
            in.pointer = {PointerEvent::Kind::Move, lastPointer, {}};
            in.pointer.position.x = readCoordinate(r, at.x, false);
            in.pointer.position.y = readCoordinate(r, at.y, false);
            // Asked before the move is stored, so a coordinate that failed to read never becomes
            // an input.
            ok = r.ok() && pendingInputs < kMaxInputsPerFrame;
            if (ok) {
                replay.inputs.push_back(std::move(in));
                ++pendingInputs;
                ok = addFrames(1);
            }
        } else if (tag == kFrames) {
            ok = addFrames(r.varint());
        } else if (tag == kSeconds) {
            seconds = r.f32();
            secondsSet = true;
            ok = finiteWithin(seconds, 0.0f, kMaxFrameSeconds);
        } else if (tag >= kAd && tag <= kAd + static_cast<int>(ReplayOutcome::AdEvent::Closed)) {
            const std::uint64_t ad = r.varint();
            // An outcome needs a frame to belong to, and none of the next frame's inputs may have
            // come yet, because writeBody puts outcomes right after their frame.
            ok = !replay.frames.empty() && ad < kMaxAds && pendingInputs == 0 &&
                 replay.frames.back().outcomes < kMaxOutcomesPerFrame;
            if (ok) {
                replay.outcomes.push_back({static_cast<std::uint32_t>(ad),
                                           static_cast<ReplayOutcome::AdEvent>(tag - kAd)});
                ++replay.frames.back().outcomes;
            }
        } else {
            const ItemRead read = readInputItem(r, tag, at, lastPointer, in);
            if (read == ItemRead::Unknown) {
                error = "unknown frame item";
                return false;
            }
            ok = read == ItemRead::Ok && r.ok() && pendingInputs < kMaxInputsPerFrame;
            if (ok) {
                replay.inputs.push_back(std::move(in));
                ++pendingInputs;
            }
        }
        if (!ok || !r.ok()) {
            error = "a frame item out of range";
            return false;
        }
    }
    // More frames than declared were already refused in addFrames, so this catches a body that
    // ends too early.
    if (replay.frames.size() != declared) {
        error = "the frames do not add up to their count";
        return false;
    }
    if (pendingInputs != 0) {
        error = "inputs after the last frame";
        return false;
    }
    return true;
}

// Fixed layout: the mark at 0, the version at 4, the codec at 5, the stamp from 6. stampOf and
// decode read at fixed offsets, with the body size at 22, so they have to change together with
// this.
void putHeader(Writer& w, const SimulationStampBytes& stamp, std::uint32_t bodySize) {
    w.raw(kMagic);
    w.u8(ReplayCodec::kFormatVersion);
    w.u8(kCodecZlib);
    w.raw(stamp);
    w.u32(bodySize);
}
}  // namespace

// Checks a whole run, for encode before writing and for decode after reading, so both accept the
// same runs. Stops at the first fault and leaves its message in error; on success error is empty.
bool ReplayCodec::validate(const RunReplay& replay, std::string& error,
                           const ReplayLimits& limits) {
    error = checkStart(replay.start);
    if (!error.empty()) {
        return false;
    }
    if (replay.frames.empty() || replay.frames.size() > limits.frames) {
        error = "frame count out of range";
        return false;
    }
    std::uint64_t inputs = 0;
    std::uint64_t outcomes = 0;
    for (const ReplayFrame& f : replay.frames) {
        if (!finiteWithin(f.seconds, 0.0f, kMaxFrameSeconds)) {
            error = "frame seconds out of range";
            return false;
        }
        if (f.inputs > kMaxInputsPerFrame || f.outcomes > kMaxOutcomesPerFrame) {
            error = "too many inputs or outcomes in one frame";
            return false;
        }
        inputs += f.inputs;
        outcomes += f.outcomes;
    }
    // This equality lets writeBody walk both lists by the frames' counts and never run past their
    // ends.
    if (inputs != replay.inputs.size() || outcomes != replay.outcomes.size()) {
        error = "the frames' inputs or outcomes do not add up";
        return false;
    }
    for (const ReplayInput& in : replay.inputs) {
        error = checkInput(in);
        if (!error.empty()) {
            return false;
        }
    }
    for (const ReplayOutcome& o : replay.outcomes) {
        if (o.ad >= kMaxAds || o.event > ReplayOutcome::AdEvent::Closed) {
            error = "an ad outcome out of range";
            return false;
        }
    }
    return true;
}

// Gives the file's bytes, or an empty vector with error set. The body is measured before
// compression as well, since decode holds its size against the same limit.
std::vector<std::uint8_t> ReplayCodec::encode(const RunReplay& replay, std::string& error,
                                              const ReplayLimits& limits) {
    if (!validate(replay, error, limits)) {
        return {};
    }
    const std::vector<std::uint8_t> body = writeBody(replay);
    if (body.size() > limits.bodyBytes) {
        error = "the run is too long for a replay";
        return {};
    }
    const std::vector<std::uint8_t> packed = Deflate::compress(body);
    // Deflate::compress gives an empty vector when it fails, and that is reported here with the
    // same message as a file that is too large.
    if (packed.empty() || kHeaderBytes + packed.size() > limits.fileBytes) {
        error = "the run is too long for a replay";
        return {};
    }
    Writer w;
    putHeader(w, replay.stamp, static_cast<std::uint32_t>(body.size()));
    w.raw(packed);
    return std::move(w.bytes());
}

// Reads the stamp without inflating anything. Only the length and the mark are checked, not the
// version or the codec, so a stamp can come back from a file that decode refuses.
std::optional<SimulationStampBytes> ReplayCodec::stampOf(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderBytes || !std::equal(kMagic, kMagic + 4, file.begin())) {
        return std::nullopt;
    }
    SimulationStampBytes stamp;
    std::copy_n(file.begin() + 6, stamp.size(), stamp.begin());
    return stamp;
}

// Goes from cheap checks to costly ones: file size, mark, version, codec and body size come before
// anything is inflated. Gives nothing, with error set, at the first one that fails.
std::optional<RunReplay> ReplayCodec::decode(std::span<const std::uint8_t> file, std::string& error,
                                             const ReplayLimits& limits) {
    if (file.size() > limits.fileBytes) {
        error = "the replay is larger than " + std::to_string(limits.fileBytes) + " bytes";
        return std::nullopt;
    }
    if (file.size() < kHeaderBytes || !std::equal(kMagic, kMagic + 4, file.begin())) {
        error = "not a replay";
        return std::nullopt;
    }
    Reader head(file.subspan(4, kHeaderBytes - 4));
    const std::uint8_t version = head.u8();
    const std::uint8_t codec = head.u8();
    if (version != kFormatVersion) {
        error = "replay format " + std::to_string(version) + " is not this build's (" +
                std::to_string(kFormatVersion) + ")";
        return std::nullopt;
    }
    if (codec != kCodecZlib) {
        error = "unknown replay compression";
        return std::nullopt;
    }
    RunReplay replay;
    // Always holds a value here: stampOf tests the same length and mark that were just checked.
    replay.stamp = *stampOf(file);
    const std::uint32_t bodySize = Reader(file.subspan(22, 4)).u32();
    // Has to come before inflate, which allocates the whole size at once.
    if (bodySize == 0 || bodySize > limits.bodyBytes) {
        error = "the replay's body size is out of range";
        return std::nullopt;
    }
    const auto body = Deflate::inflate(file.subspan(kHeaderBytes), bodySize);
    if (!body) {
        error = "the replay's body does not inflate to its size";
        return std::nullopt;
    }
    Reader r(*body);
    if (!readStart(r, replay.start)) {
        error = "the replay's start is damaged";
        return std::nullopt;
    }
    if (!readFrames(r, replay, limits, error)) {
        return std::nullopt;
    }
    // Catches what the readers let through, such as non-finite positions, malformed names or store
    // keys out of order.
    if (!validate(replay, error, limits)) {
        return std::nullopt;
    }
    return replay;
}

}  // namespace ch
