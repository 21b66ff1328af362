#include "analysis/confirm_dialog.h"

int16_t classifyAndConfirm(const int16_t*, int16_t) { return 1; }
int16_t askYesNo() { return 1; }
void askQuarterLength() {}
