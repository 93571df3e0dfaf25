#include "stringsearch.h"

#include <QRegularExpression>

#include <array>

namespace {

// Splits precomposed letters and drops the combining marks, so "Café" folds to "Cafe".
QString withoutMarksSlow(const QString &text)
{
    static const QRegularExpression marks(QStringLiteral("\\p{M}"));
    return text.normalized(QString::NormalizationForm_D).remove(marks);
}

constexpr char16_t noSingleFold = 0xffff;

// Latin-1 characters hold no combining marks, so a text of them folds character by character.
// The table is made by the full fold itself, so both ways always agree.
const std::array<char16_t, 256> &latin1Folds()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> folds{};
        for (int code = 0; code < 256; ++code) {
            const QString folded = withoutMarksSlow(QString(QChar(code)));
            folds[code] = folded.size() == 1 ? folded.at(0).unicode() : noSingleFold;
        }
        return folds;
    }();
    return table;
}

QString withoutMarks(const QString &text)
{
    char16_t highest = 0;
    for (const QChar character : text)
        highest = std::max(highest, character.unicode());
    // Most names are plain ASCII, which has nothing to decompose.
    if (highest < 0x80)
        return text;
    if (highest >= 0x100)
        return withoutMarksSlow(text);
    const std::array<char16_t, 256> &folds = latin1Folds();
    QString folded = text;
    for (QChar &character : folded) {
        const char16_t fold = folds[character.unicode()];
        if (fold == noSingleFold)
            return withoutMarksSlow(text);
        character = QChar(fold);
    }
    return folded;
}

} // namespace

bool StringContains(const QString &text, const QString &pattern)
{
    return withoutMarks(text).indexOf(withoutMarks(pattern), 0, Qt::CaseInsensitive) != -1;
}
