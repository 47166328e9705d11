// Stand-ins for entry points whose modules are not in the kernel yet (see pending.h).
// Each owner deletes its stand-in here when its module arrives.
#include "model/pending.h"
