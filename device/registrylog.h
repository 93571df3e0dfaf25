#pragma once

#include <QLoggingCategory>

// The debug lines of the device registry and its records.
Q_DECLARE_LOGGING_CATEGORY(registryLog)
