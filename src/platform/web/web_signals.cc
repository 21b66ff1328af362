// The page's side of the signal hold-off that the POSIX files ask for
// (posix_internal.h): nothing signals a run in a page, so there is nothing
// to catch and nothing to hold off.

#include <signal.h>

#include "platform/posix/posix_internal.h"

void posixCatchSignals() {}
void posixBlockCaughtSignals(sigset_t*) {}
void posixUnblockSignals(const sigset_t*) {}
void posixCatchAndBlockSignals(sigset_t*) {}
