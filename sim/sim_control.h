/* In-process control of the simulated sensor library, for tests.
 *
 * The module exports these functions beside halvard_sensor_module; a test
 * that loaded the module with dlopen finds them with dlsym. They set the same
 * things as the halvard-simctl commands, synchronously. */
#ifndef HALVARD_SIM_CONTROL_H
#define HALVARD_SIM_CONTROL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HALVARD_SIM_NO_FINGER (-1)
/* A failure injected for QRVHT330SetMode with this code applies to every code
 * except the HT420 translation (code 999 with p1 -> 801): only a failure that
 * names code 999 makes the translation fail. */
#define HALVARD_SIM_ANY_CODE (-1)

/* Built-in defaults (environment not applied), empty PBA stores, navigation stopped. */
void halvard_sim_reset(void);
void halvard_sim_set_finger(int32_t finger); /* HALVARD_SIM_NO_FINGER: no finger, captures time out */
void halvard_sim_set_placement_ms(int32_t ms);
/* Verdict (0..7) of the next capture not yet given one; any other value is ignored. */
void halvard_sim_push_verdict(int32_t verdict);
/* The next `times` calls of entry `ordinal` (0 = every call until cleared)
 * fail with `reason` in the low 14 bits. */
void halvard_sim_inject_failure(int32_t ordinal, int32_t set_mode_code, int32_t reason, int32_t times);
void halvard_sim_inject_timeouts(int32_t times); /* the next captures time out */
void halvard_sim_clear_injections(void);
void halvard_sim_set_device_count(int32_t count); /* 0: no device at all */
void halvard_sim_set_enroll_type(int32_t type);
void halvard_sim_set_led_query_implemented(int32_t on);
void halvard_sim_set_seed(uint64_t seed);
void halvard_sim_set_pba_enabled(int32_t on);
int32_t halvard_sim_led_on(void); /* 1 when the selected device's LED is lit now */

/* Runs one control command line; the reply (starting "ok" or "error:") is
 * copied into reply, truncated to reply_size. Returns 1 for ok, 0 otherwise. */
int32_t halvard_sim_command(const char* line, char* reply, size_t reply_size);
/* Starts the control socket if needed and copies its path; 1 when serving. */
int32_t halvard_sim_control_socket(char* path, size_t path_size);

#ifdef __cplusplus
}
#endif

#endif
