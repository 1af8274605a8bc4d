#pragma once

#include "content/SceneCatalog.h"

namespace ch::test {

/// The scene catalog every test shares: its procedural assets are made once per test program
/// (they take a while under the sanitizers) and never change afterwards.
inline const SceneCatalog& sharedCatalog() {
    static const SceneCatalog catalog;
    return catalog;
}

}  // namespace ch::test
