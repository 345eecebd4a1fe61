/* A sensor library module built for another interface version. */
#include "sdk/sensor_module_abi.h"

static const HalvardSensorModule kModule = {.abi_version = HALVARD_SENSOR_ABI_VERSION + 1u};

const HalvardSensorModule* halvard_sensor_module(void) { return &kModule; }
