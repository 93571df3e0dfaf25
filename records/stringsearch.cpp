#include "stringsearch.h"

#include <QRegularExpression>

namespace {

bool isPlainAscii(const QString &text)
{
    for (const QChar character : text) {
        if (character.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Splits precomposed letters and drops the combining marks, so "Café" folds to "Cafe".
QString withoutMarks(const QString &text)
{
    // Text with no character beyond ASCII has nothing to decompose; skip the costly part.
    if (isPlainAscii(text))
        return text;
    static const QRegularExpression marks(QStringLiteral("\\p{M}"));
    return text.normalized(QString::NormalizationForm_D).remove(marks);
}

} // namespace

bool StringContains(const QString &text, const QString &pattern)
{
    return withoutMarks(text).indexOf(withoutMarks(pattern), 0, Qt::CaseInsensitive) != -1;
}
