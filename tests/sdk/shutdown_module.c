/* A sensor library module whose shutdown hook counts its calls, so a test
 * holding its own handle can see whether unloading called it. */
#include "sdk/sensor_module_abi.h"

int shutdown_module_calls = 0;

static void Shutdown(void) { ++shutdown_module_calls; }

static const HalvardSensorModule kModule = {.abi_version = HALVARD_SENSOR_ABI_VERSION, .shutdown = Shutdown};

const HalvardSensorModule* halvard_sensor_module(void) { return &kModule; }
