#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/GlProgram.h"

namespace ch {

/// The renderer's shader programs, each made from its embedded files and defines the first time
/// it is asked for: a scene needs only a few of the variants, and compiling one costs a software
/// renderer a millisecond or so, which the first frame should not pay for programs it does not
/// draw with. A program that does not compile is asked for once only; the first such failure
/// is kept for the renderer to report. Needs a current context.
class ProgramCache {
  public:
    /// Who the program is for; with a variant number (the owner's feature bits) it is the key.
    enum class Kind : std::uint32_t {
        Mesh,
        Trail,
        Particle,
        SkyDome,
        SkyStars,
        SkyGrid,
        BloomAdd,
        BloomBlur,
        Compose,
        Ui,
        UiLayer,
    };
    struct Source {
        std::string_view vertexFile;
        std::string_view fragmentFile;
        /// A file put in front of the fragment body ("" for none).
        std::string_view prelude = {};
    };

    /// The program of (`kind`, `variant`): `source` with the lines `defines()` gives in front,
    /// compiled now if it is new; nullptr when it does not compile.
    template <class Defines>
    GlProgram* get(Kind kind, std::uint32_t variant, const Source& source, Defines&& defines) {
        const std::uint64_t key = (static_cast<std::uint64_t>(kind) << 32) | variant;
        if (auto it = programs_.find(key); it != programs_.end()) {
            return it->second.get();
        }
        return make(key, source, defines());
    }
    GlProgram* get(Kind kind, std::uint32_t variant, const Source& source) {
        return get(kind, variant, source, [] { return std::string(); });
    }

    /// Programs made so far (failed ones included).
    std::size_t size() const { return programs_.size(); }
    /// The first failure not yet taken, or "" (then cleared, so it is reported once).
    std::string takeError();

  private:
    GlProgram* make(std::uint64_t key, const Source& source, const std::string& defines);

    std::unordered_map<std::uint64_t, std::unique_ptr<GlProgram>> programs_;
    std::string error_;
};

}  // namespace ch
