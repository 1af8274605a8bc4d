#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/RunMode.h"
#include "engine/Engine.h"
#include "engine/log/EngineLog.h"

namespace ch {

class EffectsRelay;
class SdlAudio;
class SqliteStore;

/// What the rows of the service table read and fill while the game is put together.
struct ServiceSetup {
    ServiceSetup(const Options& o, const Session& s, EngineLog& l)
        : options(o), session(s), log(l) {}

    const Options& options;
    const Session& session;
    EngineLog& log;
    EngineServices services;
    /// The score server's endpoint as configured (flag, environment, build); rows that choose
    /// the web client may set it (a server of their own) or clear it (refused, offline).
    std::string endpoint;
    /// Set by the row that starts a score server in the process.
    bool localScoreServer = false;
    /// What the chosen services need alive for as long as they live (a score server in the
    /// process); let go after the engine.
    std::vector<std::shared_ptr<void>> held;
    /// One clear line when the game cannot start (an unusable store path).
    std::string error;
    /// The store's SQLite file, whose failed writes the game retries (owned by the store).
    SqliteStore* storeFile = nullptr;
    SdlAudio* audio = nullptr;        // the window's sound, owned by the engine
    EffectsRelay* effects = nullptr;  // the window's drawn effects, owned by the engine
};

/// One way of providing a service: the first row of a service whose `applies` holds and whose
/// `make` succeeds provides it. `make` returns false when it could not (the next row is tried;
/// a row that must stop the game sets `error`).
struct ServiceRow {
    enum class Service { Store, Devices, Ads, WebClient };
    Service service;
    bool (*applies)(const ServiceSetup&);
    bool (*make)(ServiceSetup&);
};

/// The rows of this platform (NativeServices.cpp on the desktop, app/web/ in the browser); they
/// come after the shared rows that must win (a refused endpoint, a scenario's offline web
/// client) and before the shared ways (the SQLite store in the data folder, the window's
/// devices, the ad stand-in, an offline web client).
std::span<const ServiceRow> platformServiceRows();

/// Where this platform keeps the files the game can make again (AssetCache, the glyph cache):
/// beside the save file, so a run with its own --store never touches the player's; "" for none.
std::filesystem::path cacheFolder(const Options& options);
/// Where the renderer finds its glyph cache: the cache folder on the desktop (`cacheFolder`,
/// "" for none); in the page, which keeps no cache, the glyphs of its first frames that the
/// build made and packed beside the fonts (cmake/WebPage.cmake).
std::filesystem::path glyphFolder(const std::filesystem::path& cacheFolder);

/// Fills `setup.services` from the table; false (with `setup.error`) when the game cannot start.
bool chooseServices(ServiceSetup& setup);

}  // namespace ch
