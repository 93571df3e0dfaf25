/*
 * Defines the logging category that the simulator and its announcer share.
 */
#include "veltosimlog.h"

Q_LOGGING_CATEGORY(veltosimLog, "quorimatics.tools.veltosim")
