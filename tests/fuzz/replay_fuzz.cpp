// libFuzzer target for the replay parser: whatever the bytes, decoding returns a replay or a
// refusal, never crashes, reads out of bounds or allocates past the limits; and a replay it
// accepts codes and decodes again to the same replay.
//
// An input whose first byte is odd is a body instead: the rest goes into a file with a good
// header and our own zlib stream, so the mutations reach the body's parser rather than dying in
// the inflater (the seeds "body-*" are such inputs).
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "replay/Deflate.h"
#include "replay/ReplayCodec.h"

namespace {
std::vector<std::uint8_t> wrapBody(std::span<const std::uint8_t> body) {
    std::vector<std::uint8_t> file = {'C', 'H', 'R', 'P', ch::ReplayCodec::kFormatVersion, 1};
    file.resize(ch::ReplayCodec::kHeaderBytes - 4, 0);  // a stamp of zeros
    for (int i = 0; i < 4; ++i) {
        file.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
    }
    const std::vector<std::uint8_t> packed = ch::Deflate::compress(body);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> wrapped;
    std::span<const std::uint8_t> file(data, size);
    if (size > 0 && (data[0] & 1) != 0) {
        wrapped = wrapBody(file.subspan(1));
        file = wrapped;
    }
    std::string error;
    const auto replay = ch::ReplayCodec::decode(file, error);
    if (!replay) {
        if (error.empty()) {
            std::abort();  // every refusal says why
        }
        return 0;
    }
    // The fuzzer's own zlib stream may be denser than ours: re-coding may need more room.
    ch::ReplayLimits roomy;
    roomy.fileBytes = 16 * 1024 * 1024;
    roomy.bodyBytes = 64 * 1024 * 1024;
    const auto again = ch::ReplayCodec::encode(*replay, error, roomy);
    if (again.empty()) {
        std::abort();
    }
    const auto back = ch::ReplayCodec::decode(again, error, roomy);
    if (!back || !(*back == *replay)) {
        std::abort();
    }
    return 0;
}
