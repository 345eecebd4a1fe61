/* A shared library that is not a sensor library module. */
int halvard_unrelated_function(void) { return 42; }
