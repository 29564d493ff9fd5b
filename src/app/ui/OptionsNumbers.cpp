#include "app/ui/OptionsNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tamsik {
namespace {

// Bounds first, as the whole of a field's text may hold any number.
QString Clamped(const QString& text, double value, int maximum) {
    if (value < 0) {
        return QStringLiteral("0");
    }
    if (value > maximum) {
        return QString::number(maximum);
    }
    return text;
}

} // namespace

std::optional<double> WholeNumberOf(const QString& text, const QLocale& locale) {
    bool isNumber = false;
    const double value = locale.toDouble(text.trimmed(), &isNumber);
    if (!isNumber || !std::isfinite(value)) {
        return std::nullopt;
    }
    // The default rounding mode takes a half to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    return std::nearbyint(value);
}

QString ReadDelayText(std::int32_t readTime, const QLocale& locale) {
    // In 64 bits: the magnitude of the smallest 32-bit number does not fit in 32.
    const double seconds = static_cast<double>(std::llabs(static_cast<long long>(readTime))) / 1000.0;
    QLocale shown = locale;
    // A delay typed by hand into params.xml may run to millions of seconds; one number still
    // reads as one without the thousands apart.
    shown.setNumberOptions(shown.numberOptions() | QLocale::OmitGroupSeparator);
    return shown.toString(seconds, 'f', QLocale::FloatingPointShortest);
}

QString CorrectedReadDelay(const QString& text, std::int32_t readTimeInForce, const QLocale& locale) {
    const std::optional<double> value = WholeNumberOf(text, locale);
    if (!value) {
        return ReadDelayText(readTimeInForce, locale);
    }
    return Clamped(text, *value, kMaximumReadDelaySeconds);
}

QString CorrectedPort(const QString& text, std::int32_t defaultPort, const QLocale& locale) {
    const std::optional<double> value = WholeNumberOf(text, locale);
    if (!value) {
        return QString::number(defaultPort);
    }
    return Clamped(text, *value, kMaximumPort);
}

std::int32_t CorrectedValue(const QString& correctedText, const QLocale& locale) {
    const std::optional<double> value = WholeNumberOf(correctedText, locale);
    if (!value) {
        return 0;
    }
    // Corrected texts are within 16 bits; the bounds only keep the conversion defined.
    return static_cast<std::int32_t>(
        std::clamp(*value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

} // namespace tamsik
