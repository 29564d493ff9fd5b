#pragma once

#include <cstdint>
#include <optional>

#include <QLocale>
#include <QString>

namespace tamsik {

// The bounds the options dialog keeps its two number fields in.
inline constexpr int kMaximumReadDelaySeconds = 3600;
inline constexpr int kMaximumPort = 65535;

// The whole number a field's text stands for in `locale`, rounded to the nearest, a half to the
// even neighbour; nothing when the text is not a number there.
[[nodiscard]] std::optional<double> WholeNumberOf(const QString& text, const QLocale& locale);

// The delay of `readTime` (milliseconds, negative for never) in seconds as the delay field shows
// it: its magnitude, with a fraction in `locale`'s form when it is not whole.
QString ReadDelayText(std::int32_t readTime, const QLocale& locale);

// What the delay field holds once corrected: a number outside 0 to 3600 brought to the nearer
// bound, any other number as typed, and for a text that is no number the delay in force.
QString CorrectedReadDelay(const QString& text, std::int32_t readTimeInForce, const QLocale& locale);

// What the port field holds once corrected: a number outside 0 to 65535 brought to the nearer
// bound, any other number as typed, and for a text that is no number `defaultPort`.
QString CorrectedPort(const QString& text, std::int32_t defaultPort, const QLocale& locale);

// The number of a corrected field; 0 for a text that is none.
std::int32_t CorrectedValue(const QString& correctedText, const QLocale& locale);

} // namespace tamsik
