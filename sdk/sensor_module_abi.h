/* The binary interface between Halvard and a sensor library module.
 *
 * A sensor library module is a shared library that exports one C function,
 * `halvard_sensor_module`, returning a descriptor. The descriptor holds the
 * library's entry points in a table indexed by the library's own ordinals
 * (slot 0 and every ordinal the library does not have are null). Halvard binds
 * every entry point by ordinal from that table and casts it back to the
 * signature below before calling it.
 *
 * This header is the one place that names the entry points (with their
 * ordinals and signatures), the control codes of QRVHT330SetMode and the
 * failure reasons. Everything else (the application's binding, the modules'
 * entry tables, the test fake) is generated from these lists or uses these
 * names.
 *
 * Plain C so that a module can be written in any language with a C ABI. */
#ifndef HALVARD_SENSOR_MODULE_ABI_H
#define HALVARD_SENSOR_MODULE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Version 2 added the descriptor's description, list_devices, last_error_text
 * and shutdown. A module must report exactly the version the application
 * was built with. */
#define HALVARD_SENSOR_ABI_VERSION 2u
#define HALVARD_SENSOR_MODULE_SYMBOL "halvard_sensor_module"

/* Callbacks the library calls while navigating (possibly on its own thread). */
typedef void (*HalvardNavigationCallback)(int32_t x, int32_t y, void* context);
typedef void (*HalvardTouchNavigationCallback)(uint8_t touch, int32_t x, int32_t y, void* context);

/* ---- Entry points ----------------------------------------------------------
 *
 * X(ordinal, Name, return type, (parameters), (argument names))
 *
 * For each entry the header generates the ordinal HSO_<Name> and the pointer
 * type Halvard<Name>Fn. "byte" results (uint8_t): 1 is success; the failure
 * code is then available through the descriptor's last_error (per calling
 * thread). Integer results: negative is a failure code (see the reasons
 * below). The argument names exist for C++ callers that forward a call. */
#define HALVARD_SENSOR_ENTRY_POINTS(X)                                                                       \
    X(2, SensorOpen, int32_t, (void), ())                                                                    \
    X(3, CaptureImage, int32_t,                                                                              \
      (uint8_t* work22500, uint8_t* work9216, uint8_t* features, int32_t* featureLength, int32_t timeoutMs), \
      (work22500, work9216, features, featureLength, timeoutMs))                                             \
    X(4, CreateEnrollTemplate, int32_t, (uint8_t* const slots[3], uint8_t* features, int32_t* featureLength), \
      (slots, features, featureLength))                                                                      \
    X(5, IdentifyBegin, int32_t, (const uint8_t* probe500), (probe500))                                      \
    X(6, MatchTemplate, int32_t, (const uint8_t* template500), (template500))                                \
    X(7, IdentifyEnd, void, (void), ())                                                                      \
    X(9, PbaLogonTest, int32_t, (int32_t mode), (mode))                                                      \
    X(17, DevicePresent, int32_t, (void), ())                                                                \
    X(28, SensorAbort, void, (void), ())                                                                     \
    X(31, QRVHT330SetMode, int32_t, (int32_t code, void* p1, void* p2), (code, p1, p2))                      \
    X(35, NavigationStart, int32_t, (void), ())                                                              \
    X(36, NavigationStop, int32_t, (void), ())                                                               \
    X(44, NavigationSetCallback, void, (HalvardNavigationCallback callback, void* context), (callback, context)) \
    X(45, NavigationSetTouchCallback, void, (HalvardTouchNavigationCallback callback, void* context),          \
      (callback, context))                                                                                   \
    X(50, PbaStoreFinger, uint8_t, (uint8_t* outId, int32_t one, const uint8_t* template500),               \
      (outId, one, template500))                                                                             \
    X(51, PbaReadFinger, uint8_t, (uint8_t id, uint8_t* outByte, uint8_t* record512), (id, outByte, record512)) \
    X(52, PbaDeleteFinger, uint8_t, (uint8_t id), (id))                                                      \
    X(53, PbaGetFingerCount, uint8_t, (uint8_t* outCount), (outCount))                                      \
    X(54, PbaListFingers, uint8_t, (uint8_t* list64), (list64))                                             \
    X(55, PbaFormat, uint8_t, (void), ())                                                                    \
    X(56, PbaLogonFinger, uint8_t, (uint8_t* outId), (outId))                                               \
    X(57, PbaEnable, uint8_t, (void), ())                                                                    \
    X(58, PbaDisable, uint8_t, (void), ())                                                                   \
    X(59, PbaGetStatus, uint8_t, (void), ())                                                                 \
    X(60, PbaUpdateFinger, uint8_t, (uint8_t id, int32_t one, const uint8_t* template500), (id, one, template500)) \
    X(61, PbaStorePassword, uint8_t, (uint8_t* outId, int32_t one, const uint8_t* password32),              \
      (outId, one, password32))                                                                              \
    X(62, PbaUpdatePassword, uint8_t, (uint8_t id, const uint8_t* password32), (id, password32))             \
    X(63, PbaDeletePassword, uint8_t, (uint8_t id), (id))                                                    \
    X(64, PbaListPasswords, uint8_t, (uint8_t* list10), (list10))                                           \
    X(65, PbaGetPasswordCount, uint8_t, (uint8_t* outCount), (outCount))                                    \
    X(66, PbaGetPassword, uint8_t, (uint8_t id, uint8_t* password32), (id, password32))                      \
    X(70, PbaGetDisabledTemplateCount, uint8_t, (uint8_t* outCount), (outCount))                            \
    X(71, PbaEnableTemplate, uint8_t, (uint8_t id, int32_t one), (id, one))                                  \
    X(72, PbaDisableTemplate, uint8_t, (uint8_t id, int32_t one), (id, one))                                 \
    X(73, LedSet, void, (int32_t on), (on))                                                                  \
    X(74, LedBlink, uint8_t, (uint32_t period, uint32_t time, int32_t onAfter), (period, time, onAfter))     \
    X(75, IsLEDEnable, int32_t, (int32_t* enabled), (enabled))                                              \
    X(76, PbaGetSolutionType, uint8_t, (int32_t* type), (type))

#define HALVARD_X_ORDINAL(ordinal, name, ret, params, args) HSO_##name = ordinal,
enum HalvardSensorOrdinal {
    HALVARD_SENSOR_ENTRY_POINTS(HALVARD_X_ORDINAL)
    HSO_OrdinalLimit = 77 /* one past the highest ordinal; a table has at least this many slots */
};
#undef HALVARD_X_ORDINAL

#define HALVARD_X_POINTER_TYPE(ordinal, name, ret, params, args) typedef ret(*Halvard##name##Fn) params;
HALVARD_SENSOR_ENTRY_POINTS(HALVARD_X_POINTER_TYPE)
#undef HALVARD_X_POINTER_TYPE

/* ---- Control codes of QRVHT330SetMode(code, p1, p2) ------------------------
 * p1 and p2 point to int32_t unless noted. Where the fixed tag "VEdari" is
 * passed in p2, the library ignores it. A code the library does not know
 * fails with HSR_NotImplemented. */
enum HalvardModeCode {
    HSM_AttunementTable = 0,  /* p1 -> 1, p2: HalvardAttunementTable to fill */
    HSM_EnrollType = 2,       /* p1 <- the enrollment type the library uses (HalvardEnrollType) */
    HSM_DeviceCount = 11,     /* p1 <- devices attached; a failure answers 0 */
    HSM_SelectDevice = 13,    /* p2 -> device index; 1 selected, 0 out of range */
    HSM_MatchScore = 602,     /* p1 <- score of the last MatchTemplate */
    HSM_Image = 603,          /* p1 -> HalvardImageRequest; p2: uint8_t buffer (see there) */
    HSM_MinutiaCount = 605,   /* p1 <- minutiae of the last template */
    HSM_Version = 666,        /* p2 <- uint16_t version word, low byte major, high byte minor */
    HSM_Ht420Pixels = 777,    /* p2 -> the last image, handed back to the library */
    HSM_SwipeVerdict = 897,   /* p1 <- verdict of the last capture (HalvardSwipeVerdict) */
    HSM_FrameRate = 899,      /* p1 <- frames per second of the last capture */
    HSM_LedMask = 990,        /* p1 -> LED mask: 0x10, 0x20, 0x30 or 0 for none */
    HSM_LedState = 991,       /* p1 -> milliseconds to hold, p2 -> uint8_t[2], [1] = on */
    HSM_ModelOrTranslate = 999 /* p1 -> HalvardModelRequest, p2 <-> int32_t */
};

/* p1 of HSM_Image. Both write width and height (little-endian uint16_t) into
 * the first 4 bytes of p2. Registering makes p2 the calling thread's capture
 * buffer: each capture of that thread writes width x height grey pixels after
 * those 4 bytes.
 *
 * The image contract, the same for every module and for everything that shows
 * or saves an image:
 * - Pixel rows: row 0 of the capture buffer is the BOTTOM row of the picture,
 *   so the buffer is a bitmap's pixel rows as they stand (a saved bitmap and
 *   the page show the picture upright). A module whose source hands out
 *   images top row first (as readers do) writes its rows in reverse.
 * - Minutiae (the capture's features): x and y are pixels of the same picture
 *   counted from its TOP-LEFT corner, x to the right, y downwards, so
 *   picture row y is buffer row height - 1 - y. A direction is the angle from
 *   the x axis towards the y axis (clockwise as the picture is seen). */
enum HalvardImageRequest {
    HSI_RegisterCaptureBuffer = 0,
    HSI_QuerySize = 3
};

/* p1 of HSM_ModelOrTranslate. */
enum HalvardModelRequest {
    HSX_SelectModel = 1,   /* p2 -> the model (HSX_Model603 or HSX_Model801) */
    HSX_TranslateHt420 = 801 /* p2 <-> a result, replaced by its HT420 number */
};
enum HalvardModel {
    HSX_Model603 = 603,
    HSX_Model801 = 801
};

/* Enrollment types (HSM_EnrollType). */
enum HalvardEnrollType {
    HSE_Rolling = 22,       /* an odd capture: the oldest is dropped */
    HSE_ThreeCaptures = 23, /* all three must agree; the odd one is named */
    HSE_TwoCaptures = 24    /* the first two must agree */
};

/* Verdicts of a capture (HSM_SwipeVerdict). */
enum HalvardSwipeVerdict {
    HSV_Normal = 0,
    HSV_TooFast = 1,
    HSV_TooSlow = 2,
    HSV_TooRight = 3,
    HSV_TooLeft = 4,
    HSV_BadQuality = 5,
    HSV_TooShort = 6,
    HSV_Wet = 7
};

/* ---- Failure codes and reasons ---------------------------------------------
 * A failing integer call returns HALVARD_FAILURE_TAG | reason (always
 * negative); the reason is the low 14 bits. */
#define HALVARD_FAILURE_TAG 0xA0070000u
#define HALVARD_REASON_MASK 0x3FFFu

enum HalvardReason {
    HSR_None = 0,
    HSR_AccessDenied = 5,        /* the device is there, but the user may not open it */
    HSR_GeneralFailure = 31,
    HSR_InvalidParameter = 87,
    HSR_NotImplemented = 120,    /* also a control code the library does not know */
    HSR_InsufficientBuffer = 122,
    HSR_Busy = 170,              /* navigating, or another capture is pending */
    HSR_PbaStoreFull = 1024,
    HSR_PbaNotFound = 1025,
    HSR_PbaDisabled = 1026,
    HSR_PbaLogonFailed = 1027,
    HSR_PbaStoreEmpty = 1028,
    HSR_NoDevice = 1167,
    HSR_Aborted = 1235,
    HSR_Timeout = 1460,
    HSR_CaptureFailed = 1537,
    HSR_InvalidFeatures = 1538,
    HSR_IdentifyNotBegun = 1539,
    HSR_NoMatch = 1540,
    HSR_TooFewMinutiae = 1541,
    HSR_EnrollNoAgreement = 1543, /* enrollment refusals: the captures do not agree, */
    HSR_EnrollFirstOdd = 1544,    /* the first, */
    HSR_EnrollSecondOdd = 1545,   /* the second, */
    HSR_EnrollThirdOdd = 1546     /* the third capture does not fit the others */
};

static inline int32_t halvard_failure_code(int32_t reason) {
    return (int32_t)(HALVARD_FAILURE_TAG | ((uint32_t)reason & HALVARD_REASON_MASK));
}
static inline int32_t halvard_reason_of(int32_t code) { return (int32_t)((uint32_t)code & HALVARD_REASON_MASK); }

/* The HT420 numbering of results (HSX_TranslateHt420): success 1, time-out
 * 0, not implemented -301, the enrollment refusals -111 to -114, any other
 * reason r gives -r, a failure without a reason -1. */
enum HalvardHt420Code {
    HT4_Success = 1,
    HT4_Timeout = 0,
    HT4_NoReason = -1,
    HT4_NotImplemented = -301,
    HT4_EnrollNoAgreement = -111,
    HT4_EnrollFirstOdd = -112,
    HT4_EnrollSecondOdd = -113,
    HT4_EnrollThirdOdd = -114
};

static inline int32_t halvard_translate_ht420(int32_t result) {
    int32_t reason;
    if (result >= 0) return HT4_Success;
    reason = halvard_reason_of(result);
    switch (reason) {
    case HSR_Timeout: return HT4_Timeout;
    case HSR_NotImplemented: return HT4_NotImplemented;
    case HSR_EnrollNoAgreement: return HT4_EnrollNoAgreement;
    case HSR_EnrollFirstOdd: return HT4_EnrollFirstOdd;
    case HSR_EnrollSecondOdd: return HT4_EnrollSecondOdd;
    case HSR_EnrollThirdOdd: return HT4_EnrollThirdOdd;
    default: return reason == 0 ? HT4_NoReason : -reason;
    }
}

/* The byte a failing byte-result call returns. */
enum HalvardByteResult {
    HSB_Success = 0x01,
    HSB_PbaDisabled = 0x00,
    HSB_NotFound = 0xFE,
    HSB_StoreFull = 0xFD,
    HSB_InvalidParameter = 0xFC, /* also an invalid template */
    HSB_NoDevice = 0xFB,
    HSB_LogonFailed = 0xFA,
    HSB_StoreEmpty = 0xF9,
    HSB_Other = 0xFF
};

/* ---- Attunement ------------------------------------------------------------ */

/* Functions handed out through the Attunement entry table (HSM_AttunementTable). */
typedef int32_t (*HalvardAttunementEstimateFn)(int32_t score, void* estimateBuffer, uint32_t* state,
                                               int32_t* aux, int32_t* advice);
typedef int32_t (*HalvardAttunementLearnFn)(uint8_t* work2048, uint8_t* probe500, int32_t* learnedLength);

/* The Attunement entry table: five pointer-sized words.
 * Word 0 is the table's size in bytes (the caller sends sizeof the table),
 * word 1 a count, word 2 unused, word 3 AttunementLearn, word 4 AttunementEstimate. */
typedef uintptr_t HalvardAttunementTable[5];

/* ---- Devices --------------------------------------------------------------- */

/* One device a module sees. Strings are UTF-8, NUL-terminated, cut to fit. */
typedef struct HalvardDeviceInfo {
    int32_t index;       /* the index HSM_SelectDevice takes, -1 when it cannot be selected */
    int32_t can_capture; /* 1 when the module can capture images from it */
    char name[96];       /* what the device calls itself */
    char driver[32];     /* the driver or subsystem that runs it */
} HalvardDeviceInfo;

/* ---- The descriptor -------------------------------------------------------- */

typedef void (*HalvardAnyFn)(void);

typedef struct HalvardSensorModule {
    uint32_t abi_version;         /* HALVARD_SENSOR_ABI_VERSION */
    uint32_t entry_count;         /* number of slots in entries */
    const HalvardAnyFn* entries;  /* indexed by ordinal */
    int32_t (*last_error)(void);  /* failure code of the calling thread's last byte-result call */

    /* What the module drives, in a few words ("simulated sensor"); may be null. */
    const char* description;

    /* Fills out[0 .. capacity-1] with the devices the module sees and returns
     * how many there are (which may exceed capacity; out may be null when
     * capacity is 0). Works without SensorOpen. A negative result is a failure
     * code; last_error_text then says why. May be null: the module cannot list. */
    int32_t (*list_devices)(HalvardDeviceInfo* out, int32_t capacity);

    /* A text for the calling thread's last failed call (for the engineer: what
     * the driver underneath said, e.g. "permission denied"). Writes at most
     * capacity bytes including the NUL and returns the text's full length;
     * 0 when there is nothing to add to the failure code. May be null. */
    int32_t (*last_error_text)(char* out, int32_t capacity);

    /* Ends what the module runs (threads, open devices) before it is unloaded.
     * No entry point is called after it. May be null. */
    void (*shutdown)(void);
} HalvardSensorModule;

typedef const HalvardSensorModule* (*HalvardSensorModuleFn)(void);

#ifdef __cplusplus
}
#endif

#endif
