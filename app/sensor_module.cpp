/*
 * Turns a loaded sensor module into a SensorLibrary, or into a problem text saying why it cannot
 * be used.
 */
#include "app/sensor_module.h"

namespace app {

BoundSensorLibrary BindSensorLibrary(const sdk::LoadedModule& module) {
    BoundSensorLibrary bound;
    if (!module.Loaded()) {
        bound.problem = "The sensor library could not be loaded:\n" + module.Error();
        return bound;
    }
    return BindSensorLibrary(module.Descriptor(), module.Origin());
}

BoundSensorLibrary BindSensorLibrary(const HalvardSensorModule& module, const std::string& origin) {
    BoundSensorLibrary bound;
    auto library = std::make_unique<sdk::SensorLibrary>(module);
    const auto& missing = library->MissingEntryPoints();
    // Each missing entry point is listed on its own indented line, and the library built to check
    // them is dropped.
    if (!missing.empty()) {
        bound.problem = "The sensor library " + origin + " lacks entry points the tool calls:";
        for (const auto& entry : missing) bound.problem += "\n  " + entry;
        return bound;
    }
    bound.library = std::move(library);
    return bound;
}

}  // namespace app
