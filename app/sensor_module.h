// Binding the sensor library module the application was started with.
#pragma once

#include <memory>
#include <string>

#include "sdk/module_loader.h"
#include "sdk/sensor_library.h"

namespace app {

struct BoundSensorLibrary {
    std::unique_ptr<sdk::SensorLibrary> library;  // set when the module is usable
    std::string problem;                           // otherwise: what is wrong, for the engineer
};

// Binds the loaded module; a module that did not load or lacks entry points
// the pages call gives a problem text naming what is missing.
BoundSensorLibrary BindSensorLibrary(const sdk::LoadedModule& module);
// The same for a module descriptor at hand; origin names it in the problem text.
BoundSensorLibrary BindSensorLibrary(const HalvardSensorModule& module, const std::string& origin);

}  // namespace app
