#pragma once

#include <QLoggingCategory>

// The debug lines and warnings of the record store and its data files.
Q_DECLARE_LOGGING_CATEGORY(recordsLog)
