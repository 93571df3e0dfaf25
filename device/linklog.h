#pragma once

#include <QLoggingCategory>

// The debug lines of the framed TCP link and its frame cutter.
Q_DECLARE_LOGGING_CATEGORY(linkLog)
