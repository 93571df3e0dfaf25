/*
 * Defines the logging category for the registry's debug lines.
 */
#include "registrylog.h"

Q_LOGGING_CATEGORY(registryLog, "quorimatics.device.registry")
