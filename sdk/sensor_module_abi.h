/* The binary interface between Halvard and a sensor library module.
 *
 * A sensor library module is a shared library that exports one C function,
 * `halvard_sensor_module`, returning a descriptor. The descriptor holds the
 * library's entry points in a table indexed by the library's own ordinals
 * (slot 0 and every ordinal the library does not have are null). Halvard binds
 * every entry point by ordinal from that table and casts it back to the
 * signature below before calling it.
 *
 * Plain C so that a module can be written in any language with a C ABI. */
#ifndef HALVARD_SENSOR_MODULE_ABI_H
#define HALVARD_SENSOR_MODULE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HALVARD_SENSOR_ABI_VERSION 1u
#define HALVARD_SENSOR_MODULE_SYMBOL "halvard_sensor_module"

/* Ordinals of the entry points. */
enum HalvardSensorOrdinal {
    HSO_SensorOpen = 2,
    HSO_CaptureImage = 3,
    HSO_CreateEnrollTemplate = 4,
    HSO_IdentifyBegin = 5,
    HSO_MatchTemplate = 6,
    HSO_IdentifyEnd = 7,
    HSO_PbaLogonTest = 9,
    HSO_DevicePresent = 17,
    HSO_SensorAbort = 28,
    HSO_QRVHT330SetMode = 31,
    HSO_NavigationStart = 35,
    HSO_NavigationStop = 36,
    HSO_NavigationSetCallback = 44,
    HSO_NavigationSetTouchCallback = 45,
    HSO_PbaStoreFinger = 50,
    HSO_PbaReadFinger = 51,
    HSO_PbaDeleteFinger = 52,
    HSO_PbaGetFingerCount = 53,
    HSO_PbaListFingers = 54,
    HSO_PbaFormat = 55,
    HSO_PbaLogonFinger = 56,
    HSO_PbaEnable = 57,
    HSO_PbaDisable = 58,
    HSO_PbaGetStatus = 59,
    HSO_PbaUpdateFinger = 60,
    HSO_PbaStorePassword = 61,
    HSO_PbaUpdatePassword = 62,
    HSO_PbaDeletePassword = 63,
    HSO_PbaListPasswords = 64,
    HSO_PbaGetPasswordCount = 65,
    HSO_PbaGetPassword = 66,
    HSO_PbaGetDisabledTemplateCount = 70,
    HSO_PbaEnableTemplate = 71,
    HSO_PbaDisableTemplate = 72,
    HSO_LedSet = 73,
    HSO_LedBlink = 74,
    HSO_IsLEDEnable = 75,
    HSO_PbaGetSolutionType = 76,
    HSO_OrdinalLimit = 77 /* one past the highest ordinal */
};

/* Callbacks the library calls while navigating (possibly on its own thread). */
typedef void (*HalvardNavigationCallback)(int32_t x, int32_t y, void* context);
typedef void (*HalvardTouchNavigationCallback)(uint8_t touch, int32_t x, int32_t y, void* context);

/* Entry point signatures. "byte" results: 1 is success, the failure code is
 * then available through the descriptor's last_error (per calling thread). */
typedef int32_t (*HalvardSensorOpenFn)(void);
typedef int32_t (*HalvardCaptureImageFn)(uint8_t* work22500, uint8_t* work9216, uint8_t* features,
                                         int32_t* featureLength, int32_t timeoutMs);
typedef int32_t (*HalvardCreateEnrollTemplateFn)(uint8_t* const slots[3], uint8_t* features,
                                                 int32_t* featureLength);
typedef int32_t (*HalvardIdentifyBeginFn)(const uint8_t* probe500);
typedef int32_t (*HalvardMatchTemplateFn)(const uint8_t* template500);
typedef void (*HalvardIdentifyEndFn)(void);
typedef int32_t (*HalvardPbaLogonTestFn)(int32_t mode);
typedef int32_t (*HalvardDevicePresentFn)(void);
typedef void (*HalvardSensorAbortFn)(void);
typedef int32_t (*HalvardSetModeFn)(int32_t code, void* p1, void* p2);
typedef int32_t (*HalvardNavigationStartFn)(void);
typedef int32_t (*HalvardNavigationStopFn)(void);
typedef void (*HalvardNavigationSetCallbackFn)(HalvardNavigationCallback callback, void* context);
typedef void (*HalvardNavigationSetTouchCallbackFn)(HalvardTouchNavigationCallback callback, void* context);
typedef uint8_t (*HalvardPbaStoreFingerFn)(uint8_t* outId, int32_t one, const uint8_t* template500);
typedef uint8_t (*HalvardPbaReadFingerFn)(uint8_t id, uint8_t* outByte, uint8_t* record512);
typedef uint8_t (*HalvardPbaDeleteFingerFn)(uint8_t id);
typedef uint8_t (*HalvardPbaGetCountFn)(uint8_t* outCount);
typedef uint8_t (*HalvardPbaListFingersFn)(uint8_t* list64);
typedef uint8_t (*HalvardPbaNoArgFn)(void);
typedef uint8_t (*HalvardPbaLogonFingerFn)(uint8_t* outId);
typedef uint8_t (*HalvardPbaUpdateFingerFn)(uint8_t id, int32_t one, const uint8_t* template500);
typedef uint8_t (*HalvardPbaStorePasswordFn)(uint8_t* outId, int32_t one, const uint8_t* password32);
typedef uint8_t (*HalvardPbaUpdatePasswordFn)(uint8_t id, const uint8_t* password32);
typedef uint8_t (*HalvardPbaIdFn)(uint8_t id);
typedef uint8_t (*HalvardPbaListPasswordsFn)(uint8_t* list10);
typedef uint8_t (*HalvardPbaGetPasswordFn)(uint8_t id, uint8_t* password32);
typedef uint8_t (*HalvardPbaTemplateSwitchFn)(uint8_t id, int32_t one);
typedef void (*HalvardLedSetFn)(int32_t on);
typedef uint8_t (*HalvardLedBlinkFn)(uint32_t period, uint32_t time, int32_t onAfter);
typedef int32_t (*HalvardIsLEDEnableFn)(int32_t* enabled);
typedef uint8_t (*HalvardPbaGetSolutionTypeFn)(int32_t* type);

/* Functions handed out through the Attunement entry table (code 0). */
typedef int32_t (*HalvardAttunementEstimateFn)(int32_t score, void* estimateBuffer, uint32_t* state,
                                               int32_t* aux, int32_t* advice);
typedef int32_t (*HalvardAttunementLearnFn)(uint8_t* work2048, uint8_t* probe500, int32_t* learnedLength);

/* The Attunement entry table (code 0): five pointer-sized words.
 * Word 0 is the table's size in bytes (the caller sends sizeof the table),
 * word 1 a count, word 2 unused, word 3 AttunementLearn, word 4 AttunementEstimate. */
typedef uintptr_t HalvardAttunementTable[5];

typedef void (*HalvardAnyFn)(void);

typedef struct HalvardSensorModule {
    uint32_t abi_version;         /* HALVARD_SENSOR_ABI_VERSION */
    uint32_t entry_count;         /* number of slots in entries */
    const HalvardAnyFn* entries;  /* indexed by ordinal */
    int32_t (*last_error)(void);  /* failure code of the calling thread's last byte-result call */
} HalvardSensorModule;

typedef const HalvardSensorModule* (*HalvardSensorModuleFn)(void);

#ifdef __cplusplus
}
#endif

#endif
