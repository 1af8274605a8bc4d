/*
 * Builds replays by hand, encodes them and expects decoding to give back the same fields, then
 * damages bytes, sizes and fields and expects each damaged form to be refused with a message. One
 * sample replay, everything(), feeds most of the tests, which change fresh copies of it by index
 * or by kind. Other tests bound the size of typical runs, check the limits, and decide when one
 * recording continues another. The compression and the URL-safe text encoding are tested at the
 * end by themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/protocol/Base64Url.h"
#include "replay/Deflate.h"
#include "replay/ReplayCodec.h"

namespace ch {
namespace {

// The event gets its kind, finger id and canvas position; the fields that other kinds of input use
// keep their defaults.
ReplayInput pointer(PointerEvent::Kind kind, int id, float x, float y) {
    ReplayInput in;
    in.kind = ReplayInput::Kind::Pointer;
    in.pointer = {kind, id, {x, y}};
    return in;
}

ReplayInput named(ReplayInput::Kind kind, std::string name) {
    ReplayInput in;
    in.kind = kind;
    in.name = std::move(name);
    return in;
}

// A run with one of every kind of thing a replay holds.
RunReplay everything() {
    // Tests below reach into this replay by position, such as inputs[3] for the negative zero,
    // store[2] for a text and frames[3] for a steady frame. New entries placed before those would
    // make the tests spoil something else.
    RunReplay r;
    r.stamp = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    r.start.course = ReplayStart::Course::GeneratorState;
    // Words with all bits set and with just the top bit set show that the full 64 bits survive,
    // sign bit included.
    r.start.state = {1, 0xFFFFFFFFFFFFFFFFull, 3, 0x8000000000000000ull};
    r.start.framesBefore = 123456789;
    r.start.timeScale = 1.4f;
    r.start.lastGameSeconds = 1.0f / 60.0f;
    r.start.lastRealSeconds = 1.0f / 60.0f;
    // Keys must be in ascending byte order, which puts the lower-case "score" after all the
    // capitals. The last value is the smallest 32-bit integer, written as a subtraction because
    // 2147483648 does not fit an int.
    r.start.store = {{"CurrentHighScore", 356.0f},
                     {"CurrentJetpack", std::int32_t{8}},
                     {"UserName", std::string("Şenol")},
                     {"score", std::int32_t{-2147483647 - 1}}};
    r.start.touches = {{3, {10.5f, -20.25f}, {0.0f, 0.0f}, TouchPhase::Stationary}};
    r.start.deferred = {{PointerEvent::Kind::Up, 3, {10.5f, -20.25f}}};

    const float tick = 1.0f / 60.0f;
    // Inputs and outcomes go into flat lists, and the frame keeps only how many are its own. The
    // entries of a frame are thus found by adding up the counts of the frames before it.
    auto frame = [&r](float seconds, std::vector<ReplayInput> inputs,
                      std::vector<ReplayOutcome> outcomes = {}) {
        r.frames.push_back({seconds, static_cast<std::uint32_t>(inputs.size()),
                            static_cast<std::uint32_t>(outcomes.size())});
        r.inputs.insert(r.inputs.end(), inputs.begin(), inputs.end());
        r.outcomes.insert(r.outcomes.end(), outcomes.begin(), outcomes.end());
    };
    frame(tick, {});
    frame(tick, {pointer(PointerEvent::Kind::Down, 0, 0.0f, -600.0f)});
    // On the grid, off it, the same, a negative zero, a tiny and a large one.
    frame(0.0171234f, {pointer(PointerEvent::Kind::Move, 0, 12.5f, -600.0f),
                       pointer(PointerEvent::Kind::Move, 0, 12.5123f, -600.0f),
                       pointer(PointerEvent::Kind::Move, 0, -0.0f, 1e-30f),
                       pointer(PointerEvent::Kind::Move, 0, 60000.0f, -60000.0f)});
    frame(tick, {pointer(PointerEvent::Kind::Up, 0, 60000.0f, -60000.0f),
                 pointer(PointerEvent::Kind::Cancel, PointerEvent::kPlainMouse, 1.0f, 2.0f)});
    // A long stretch of equal, empty frames amid the busy ones, so that repeated frames are tested
    // together with what comes before and after them.
    for (int i = 0; i < 300; ++i) {
        frame(tick, {});
    }
    ReplayInput text;
    text.kind = ReplayInput::Kind::Text;
    text.text = "ğüşİ";
    ReplayInput choose = named(ReplayInput::Kind::Choose, "qualityDropdown");
    choose.index = 3;
    ReplayInput slide = named(ReplayInput::Kind::Slide, "sensitivityS");
    slide.value = 37.5f;
    ReplayInput type = named(ReplayInput::Kind::Type, "inp");
    type.text = "Korvune";
    // Ten inputs in one frame; their order within the frame is part of what must come back.
    frame(0.1f, {text, named(ReplayInput::Kind::Backspace, ""), named(ReplayInput::Kind::Enter, ""),
                 named(ReplayInput::Kind::Back, ""), named(ReplayInput::Kind::HoldBegan, ""),
                 named(ReplayInput::Kind::HoldEnded, ""),
                 named(ReplayInput::Kind::Press, "WatchAd"), choose, slide, type});
    using Ad = ReplayOutcome::AdEvent;
    frame(0.002f, {}, {{0, Ad::Loaded}});
    frame(0.002f, {}, {{0, Ad::Opening}, {1, Ad::FailedToLoad}, {0, Ad::FailedToShow}});
    // The last frame with outcomes, followed by one empty frame. The test of resumed runs relies
    // on this order.
    frame(tick, {named(ReplayInput::Kind::Press, "skipFinal1")},
          {{0, Ad::UserEarnedReward}, {0, Ad::Closed}});
    frame(tick, {});
    // Just these four kinds keep a name here: the ones that act on a named control.
    for (auto& in : r.inputs) {
        if (in.kind != ReplayInput::Kind::Press && in.kind != ReplayInput::Kind::Choose &&
            in.kind != ReplayInput::Kind::Slide && in.kind != ReplayInput::Kind::Type) {
            in.name.clear();
        }
    }
    return r;
}

RunReplay plainRun(std::size_t frames, float seconds) {
    RunReplay r;
    r.start.seed = 42;
    // The counts are zero, matching the empty input and outcome lists; otherwise the replay would
    // be refused as not adding up.
    r.frames.assign(frames, {seconds, 0, 0});
    return r;
}

// Encodes what is expected to be valid. The limits can be widened to make a file that a stricter
// decoder should then refuse.
std::vector<std::uint8_t> encoded(const RunReplay& r, const ReplayLimits& limits = {}) {
    std::string error;
    std::vector<std::uint8_t> file = ReplayCodec::encode(r, error, limits);
    EXPECT_FALSE(file.empty()) << error;
    return file;
}

TEST(ReplayCodec, GivesBackEveryFieldExactly) {
    const RunReplay r = everything();
    const std::vector<std::uint8_t> file = encoded(r);
    std::string error;
    const auto back = ReplayCodec::decode(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(*back == r);
    EXPECT_EQ(ReplayCodec::stampOf(file), r.stamp);
    // Negative zero stays negative: the simulation tells it apart.
    EXPECT_TRUE(std::signbit(back->inputs[3].pointer.position.x));
}

TEST(ReplayCodec, TenMinutesOfSteadyFramesTakeAFewBytes) {
    // 36,000 frames of 1/60 s: one run of frames.
    const auto file = encoded(plainRun(36000, 1.0f / 60.0f));
    // The compressed stream starts at byte 26, as the header test shows, so fewer than 38 bytes
    // are left for all 36,000 frames.
    EXPECT_LT(file.size(), 64u);
    std::string error;
    const auto back = ReplayCodec::decode(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->frames.size(), 36000u);
}

TEST(ReplayCodec, AFingersStrokeTakesAboutAByteAMove) {
    // Ten seconds of a finger dragging on the window's grid (1/4 unit), its speed changing a
    // little each frame, with a second finger now and then: every frame one move.
    RunReplay r = plainRun(0, 1.0f / 60.0f);
    Vec2 at{0.0f, -560.0f};
    float speed = 0.0f;
    for (int i = 0; i < 600; ++i) {
        // The change runs from -1 to +1 in quarter steps: for i = 0 it is (0 - 4) * 0.25 = -1, for
        // i = 1 it is (1 - 4) * 0.25 = -0.75. Nine frames in a row add up to zero, so the speed
        // never runs away and the position stays within the codec's range.
        speed += static_cast<float>((i * 37) % 9 - 4) * 0.25f;
        at += Vec2(speed, (i % 5 == 0) ? 0.25f : 0.0f);
        // Finger 1 moves at i = 50, 150 and so on, without a Down before it. The codec accepts
        // this: it checks the form of single events, not whether they make a gesture.
        const int finger = i % 100 == 50 ? 1 : 0;
        r.inputs.push_back(pointer(i == 0 ? PointerEvent::Kind::Down : PointerEvent::Kind::Move,
                                   finger, at.x, at.y));
        r.frames.push_back({1.0f / 60.0f, 1, 0});
    }
    const auto file = encoded(r);
    // 900 bytes for 600 frames is 1.5 bytes a frame, header included.
    EXPECT_LT(file.size(), 900u);
    std::string error;
    const auto back = ReplayCodec::decode(file, error);
    ASSERT_TRUE(back) << error;
    // Quarter units are exact in a float at this size, so equality is the right test here.
    EXPECT_TRUE(*back == r);
}

TEST(ReplayCodec, EveryCutOfAFileIsRefused) {
    const std::vector<std::uint8_t> file = encoded(everything());
    // Runs from the empty file to the file short of its last byte, so cuts within the header and
    // within the stream are both covered.
    for (std::size_t n = 0; n < file.size(); ++n) {
        // Declared inside the loop, so that a message left from an earlier cut cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(ReplayCodec::decode(std::span(file).first(n), error)) << n;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ReplayCodec, RefusesAFileWhoseHeaderOrSizesLie) {
    const std::vector<std::uint8_t> good = encoded(everything());
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // The body size is stored low byte first from byte 22: one more there changes it by one, while
    // 0x7F in byte 25 makes it more than two thousand million. The last byte belongs to the zlib
    // check sum, and flipping one bit makes it differ whatever its value was.
    const Case cases[] = {
        {"magic", 0, 'X'},
        {"format version", 4, 2},
        {"codec", 5, 0},
        {"body size one more", 22, static_cast<std::uint8_t>(good[22] + 1)},
        {"body size one less", 22, static_cast<std::uint8_t>(good[22] - 1)},
        {"body size beyond the limit", 25, 0x7F},
        {"the zlib stream's first byte", 26, 0},
        {"the zlib stream's check sum", good.size() - 1,
         static_cast<std::uint8_t>(good.back() ^ 1)},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        bad[c.at] = c.value;
        std::string error;
        EXPECT_FALSE(ReplayCodec::decode(bad, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    std::string error;
    EXPECT_FALSE(ReplayCodec::decode(longer, error)) << "a byte after the stream";
    ReplayLimits small;
    // One byte below the file's true size, so a file that is otherwise good is refused for its
    // length alone.
    small.fileBytes = good.size() - 1;
    EXPECT_FALSE(ReplayCodec::decode(good, error, small));
    EXPECT_NE(error.find("larger than"), std::string::npos);
}

TEST(ReplayCodec, CapsTheFramesAndTheSizes) {
    ReplayLimits limits;
    limits.frames = 1000;
    std::string error;
    // A run of exactly the limit still passes; the next case, one frame longer, does not.
    EXPECT_TRUE(ReplayCodec::decode(encoded(plainRun(1000, 0.01f)), error, limits)) << error;
    ReplayLimits roomy;
    roomy.frames = 1001;
    // The encoder applies the limits too, so the file needs the roomier ones to exist at all
    // before the decoder can refuse it.
    EXPECT_FALSE(ReplayCodec::decode(encoded(plainRun(1001, 0.01f), roomy), error, limits));
    EXPECT_NE(error.find("frame count"), std::string::npos);
    // A run too long for the file's limit is not made at all.
    ReplayLimits tiny;
    tiny.fileBytes = 40;
    // The encoder gives an empty result and a message when the file would pass the limit, never a
    // shortened file.
    EXPECT_TRUE(ReplayCodec::encode(everything(), error, tiny).empty());
    EXPECT_NE(error.find("too long"), std::string::npos);
}

TEST(ReplayCodec, ChecksEveryFieldsRange) {
    struct Case {
        const char* what;
        void (*spoil)(RunReplay&);
    };
    // Each change leaves the rest valid, so the named fault is the one refused. Raising the inputs
    // of frame 0 makes the counts claim 19 where 18 are listed. The lone byte 0xC3 opens a
    // two-byte UTF-8 character whose second byte is not there.
    const Case cases[] = {
        {"no frames",
         [](RunReplay& r) {
             // The lists are emptied too, so that the counts still add up and the lack of frames
             // is the one thing wrong.
             r.frames.clear();
             r.inputs.clear();
             r.outcomes.clear();
         }},
        {"NaN seconds",
         [](RunReplay& r) { r.frames[0].seconds = std::numeric_limits<float>::quiet_NaN(); }},
        {"negative seconds", [](RunReplay& r) { r.frames[0].seconds = -0.01f; }},
        {"seconds past one", [](RunReplay& r) { r.frames[0].seconds = 1.5f; }},
        {"inputs that do not add up", [](RunReplay& r) { ++r.frames[0].inputs; }},
        {"outcomes that do not add up", [](RunReplay& r) { r.frames.back().outcomes = 1; }},
        {"a state of zeros", [](RunReplay& r) { r.start.state = {}; }},
        {"a time scale past 100", [](RunReplay& r) { r.start.timeScale = 101.0f; }},
        {"negative frames before", [](RunReplay& r) { r.start.framesBefore = -1; }},
        {"keys out of order", [](RunReplay& r) { std::swap(r.start.store[0], r.start.store[1]); }},
        {"a key with a blank", [](RunReplay& r) { r.start.store[0].key = "Current HighScore"; }},
        {"a stored NaN",
         [](RunReplay& r) { r.start.store[0].value = std::numeric_limits<float>::quiet_NaN(); }},
        {"a malformed stored text",
         [](RunReplay& r) { r.start.store[2].value = std::string("\xC3"); }},
        {"a stored text too long",
         [](RunReplay& r) { r.start.store[2].value = std::string(1025, 'a'); }},
        {"a finger id past the range", [](RunReplay& r) { r.start.touches[0].fingerId = 1024; }},
        {"an infinite pointer",
         [](RunReplay& r) {
             r.inputs[0].pointer.position.x = std::numeric_limits<float>::infinity();
         }},
        {"a pointer far off the canvas",
         [](RunReplay& r) { r.inputs[0].pointer.position.y = 70000.0f; }},
        {"a pointer id below the mouse", [](RunReplay& r) { r.inputs[0].pointer.pointerId = -2; }},
        {"empty typed text",
         [](RunReplay& r) {
             // Found by kind and not by index, so this case does not depend on where the text
             // stands in the sample.
             for (auto& in : r.inputs) {
                 if (in.kind == ReplayInput::Kind::Text) {
                     in.text.clear();
                 }
             }
         }},
        {"a control character in a name",
         [](RunReplay& r) {
             for (auto& in : r.inputs) {
                 if (in.kind == ReplayInput::Kind::Press) {
                     in.name = "Watch\nAd";
                 }
             }
         }},
        {"an ad number past the range", [](RunReplay& r) { r.outcomes[0].ad = 64; }},
    };
    for (const Case& c : cases) {
        RunReplay r = everything();
        c.spoil(r);
        std::string error;
        EXPECT_FALSE(ReplayCodec::validate(r, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The encoder must refuse whatever validate refuses, so that no file is written that could
        // not be read back.
        EXPECT_TRUE(ReplayCodec::encode(r, error).empty()) << c.what;
    }
    std::string error;
    // The unspoilt sample passes, which shows that the refusals above come from the changes made
    // to it.
    EXPECT_TRUE(ReplayCodec::validate(everything(), error)) << error;
}

// The first `frames` frames of `r`, with their inputs and outcomes.
RunReplay firstFrames(const RunReplay& r, std::size_t frames) {
    RunReplay p;
    p.stamp = r.stamp;
    p.start = r.start;
    p.frames.assign(r.frames.begin(), r.frames.begin() + static_cast<std::ptrdiff_t>(frames));
    // The counts of the kept frames say where to cut the flat lists. The caller must not ask for
    // more frames than the replay has, since the ranges are not checked.
    std::size_t inputs = 0;
    std::size_t outcomes = 0;
    for (const ReplayFrame& f : p.frames) {
        inputs += f.inputs;
        outcomes += f.outcomes;
    }
    p.inputs.assign(r.inputs.begin(), r.inputs.begin() + static_cast<std::ptrdiff_t>(inputs));
    p.outcomes.assign(r.outcomes.begin(),
                      r.outcomes.begin() + static_cast<std::ptrdiff_t>(outcomes));
    return p;
}

TEST(RunReplay, AResumedRunContinuesItsEarlierPost) {
    const RunReplay whole = everything();
    const std::size_t n = whole.frames.size();
    EXPECT_TRUE(whole.continues(whole));
    EXPECT_TRUE(whole.continues(firstFrames(whole, 2)));
    // The relation has a direction: a recording can only continue one that is no longer than
    // itself.
    EXPECT_FALSE(firstFrames(whole, 2).continues(whole)) << "shorter";

    // Taken inside the frame of its last outcomes, before they came.
    RunReplay early = firstFrames(whole, n - 1);
    // Dropping the empty last frame leaves the frame with the reward and the closing last, and
    // cutting its two outcomes takes the list from six to four. The count must be read here before
    // the next line sets it to zero.
    early.outcomes.resize(early.outcomes.size() - early.frames.back().outcomes);
    early.frames.back().outcomes = 0;
    EXPECT_TRUE(whole.continues(early));

    // Four frames hold seven inputs; number 1 is the move to x = 12.5, which becomes 13.5. One
    // changed input in the shared part is enough to break the match.
    RunReplay otherInput = firstFrames(whole, 4);
    otherInput.inputs[1].pointer.position.x += 1.0f;
    EXPECT_FALSE(whole.continues(otherInput));
    RunReplay otherSeconds = firstFrames(whole, 4);
    otherSeconds.frames[3].seconds = 0.02f;
    EXPECT_FALSE(whole.continues(otherSeconds));
    RunReplay otherStart = firstFrames(whole, 4);
    otherStart.start.state[0] = 2;
    EXPECT_FALSE(whole.continues(otherStart)) << "another course";
}

TEST(Deflate, InflatesToExactlyTheStatedSize) {
    std::vector<std::uint8_t> data(5000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The pattern repeats every 251 bytes, so it has something to compress over its 5000 bytes
        // without being uniform.
        data[i] = static_cast<std::uint8_t>(i * 7 % 251);
    }
    const auto packed = Deflate::compress(data);
    ASSERT_FALSE(packed.empty());
    // The size must be stated exactly: a bound of 4999 and one of 5001 are both refused below, so
    // a wrong size cannot pass as a cut or padded result.
    EXPECT_EQ(Deflate::inflate(packed, data.size()), data);
    EXPECT_FALSE(Deflate::inflate(packed, data.size() - 1)) << "it would go on past the bound";
    EXPECT_FALSE(Deflate::inflate(packed, data.size() + 1)) << "it ends short of its size";
}

TEST(Base64Url, GivesBackEveryLength) {
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < 12; ++n) {
        const std::string text = protocol::Base64Url::encode(bytes);
        // Without padding, n bytes take (4n + 2) / 3 characters rounded down: 1 byte gives 2, 2
        // give 3 and 3 give 4.
        EXPECT_EQ(text.size(), (bytes.size() * 4 + 2) / 3);
        EXPECT_EQ(text.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        EXPECT_EQ(protocol::Base64Url::decode(text, 64), bytes) << n;
        // Added after the checks, so the first round tests the empty input. The sum is cut to a
        // byte: 0xFB is followed by 251 + 37 = 288, which becomes 32.
        bytes.push_back(static_cast<std::uint8_t>(0xFB + n * 37));
    }
    // The bits split into 62, 63 and 60, the last filled up with two zeros. The first two are the
    // characters where this alphabet differs from plain Base64.
    EXPECT_EQ(protocol::Base64Url::encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "-_8");
}

TEST(Base64Url, RefusesWhatNoEncodingGives) {
    // A single character holds six bits, too few for a byte. "AF" and "AAB" have the right
    // alphabet and length, but their spare low bits are not zero (0101 and 01), so accepting them
    // would give the same bytes a second spelling.
    for (const char* text : {"A", "AB==", "AB+/", "AB C", "AB\n", "AF", "AAB"}) {
        EXPECT_FALSE(protocol::Base64Url::decode(text, 64)) << text;
    }
    // The limit counts decoded bytes, not characters: four characters give three bytes, which fit
    // 3 but not 2.
    EXPECT_TRUE(protocol::Base64Url::decode("AAAA", 3));
    EXPECT_FALSE(protocol::Base64Url::decode("AAAA", 2)) << "longer than allowed";
}

}  // namespace
}  // namespace ch
