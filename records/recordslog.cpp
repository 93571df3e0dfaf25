/*
 * Defines the logging category under which the record code reports.
 */
#include "recordslog.h"

Q_LOGGING_CATEGORY(recordsLog, "quorimatics.records")
