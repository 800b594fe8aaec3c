/*
 * Chooses how a separator row is written. When a translation changes kSeparatorRowPattern, rows
 * use the translated pattern, filled with the start in tenths and the tempo; otherwise they use
 * SeparatorRow's own text.
 */
#include "areas/ui/SeparatorRowText.h"

#include "areas/SeparatorListing.h"

#include <QCoreApplication>

namespace harkwell {

namespace {

QString TranslatedPattern()
{
    return QCoreApplication::translate("harkwell::Separators", kSeparatorRowPattern);
}

}  // namespace

bool SeparatorRowsInTenths()
{
    // The tenths format is used only when an installed translation makes the pattern differ from
    // the untranslated one.
    return TranslatedPattern() != QString::fromUtf8(kSeparatorRowPattern);
}

QString SeparatorRowText(const SeparatorTable& table, int index, std::uint32_t sampleRate)
{
    if (!SeparatorRowsInTenths()) return QString::fromStdString(SeparatorRow(table, index, sampleRate));
    // A sample rate of 0 falls back to 44100 Hz.
    const std::uint32_t rate = sampleRate == 0 ? 44100 : sampleRate;
    return TranslatedPattern()
        .arg(QString::fromStdString(SeparatorStartInTenths(table, index, rate)))
        .arg(table.Tempo(index, rate));
}

}  // namespace harkwell
