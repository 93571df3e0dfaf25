#pragma once

// Number of devices the window links at a time: one device object and one sequencer each.
constexpr int deviceSlotCount = 5;
