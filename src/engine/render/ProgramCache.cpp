/*
 * Compiles a program on a miss in get() and stores the result, null included, so a failure is not
 * retried.
 */
#include "engine/render/ProgramCache.h"

namespace ch {

GlProgram* ProgramCache::make(std::uint64_t key, const Source& source, const std::string& defines) {
    std::string error;
    std::unique_ptr<GlProgram> program = GlProgram::fromFiles(
        source.vertexFile, source.fragmentFile, defines, error, source.prelude);
    if (!program && error_.empty()) {
        error_ = "renderer: " + error;
    }
    return programs_.emplace(key, std::move(program)).first->second.get();
}

// The swap empties error_, letting make() record a later failure.
std::string ProgramCache::takeError() {
    std::string e;
    e.swap(error_);
    return e;
}

}  // namespace ch
