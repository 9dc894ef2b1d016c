/*
 * Hands out the engine's function table only when its eight entry points are set, so a caller
 * tests one pointer for null and then calls through the table.
 */
#include "convertAndProfile/encoder/DNDAZuruzivLibrary.h"

#include <cstdio>
#include <string>

#include "Utilities/DNLogger.h"
#include "model/DNGeneralEngineLibrary.h"

namespace {

bool hasEveryEntryPoint(const DNDAZuruzivInterface& engine) {
    return engine.begin && engine.run && engine.end && engine.stop && engine.status &&
           engine.setLogCallback && engine.mediaInfo && engine.measuredMediaInfo;
}

}  // namespace

const DNDAZuruzivInterface* DNDAZuruzivEngine() {
    DNGeneralEngineLibrary& library = DNGeneralEngineLibrary::shared();
    const DNDAZuruzivInterface* engine = library.engine();
    if (engine != nullptr && hasEveryEntryPoint(*engine)) return engine;
    // A null engine means the load failed, so the loader's own words are used; a table with gaps
    // is reported with the library's path.
    const std::string reason = engine == nullptr
                                   ? library.loadError()
                                   : library.libraryPath() + ": the engine's entry points are missing";
    DNLog("%s", reason.c_str());
    std::fprintf(stderr, "%s\n", reason.c_str());
    return nullptr;
}
