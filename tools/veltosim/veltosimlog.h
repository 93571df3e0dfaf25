#pragma once

#include <QLoggingCategory>

// The warnings of the simulated device and its announcer.
Q_DECLARE_LOGGING_CATEGORY(veltosimLog)
