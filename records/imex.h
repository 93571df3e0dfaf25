#pragma once

#include <QString>

class Presets;

// Reads presets from a comma-separated file (the exchange form this class also writes, or the
// plain four-column preset list) and writes a store's visible presets in the exchange form.
// Fields are not quoted: a value holding a comma shifts the columns.
class imex
{
public:
    imex() = default;

    void setFileName(const QString &path) { fileName = path; }
    QString getFileName() const { return fileName; }

    // Updates or adds presets in store; saves nothing.
    bool importPresets(Presets &store);
    bool exportPresets(Presets &store);
    bool exportPrograms() { return true; }

private:
    QString fileName;
};
