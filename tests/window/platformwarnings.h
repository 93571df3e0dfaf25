#pragma once

#include <QGuiApplication>
#include <QTest>

// The offscreen platform that the tests run on cannot hand a window's size limits to a window
// manager, and says so once when a window shown for the first time sets them. A test that
// shows such a window names that warning here, so that any other warning still fails it.
inline void expectSizeHintsWarning()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
}
