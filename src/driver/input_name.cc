#include "driver/input_name.h"

// Not built yet: every argument resolves and every name passes.
int16_t resolveArgument(char**) { return 0; }
void checkInputName() {}
