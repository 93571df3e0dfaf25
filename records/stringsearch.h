#pragma once

#include <QString>

// The search-box match: true when pattern occurs in text, ignoring letter case and accents.
bool StringContains(const QString &text, const QString &pattern);

class StringSearch
{
public:
    StringSearch() = default;
};
